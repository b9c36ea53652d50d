# SPDX-License-Identifier: GPL-3.0-or-later
# Printing of the text window.
list(APPEND VELLIX_RICHTEXT_SOURCES print_pages.h rich_edit_print.cpp)
