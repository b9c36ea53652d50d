# SPDX-License-Identifier: GPL-3.0-or-later
# RichEdit: paragraph tab stops, find and the laid-out line count; the clipboard form of a
# selection.
list(APPEND VELLIX_RICHTEXT_SOURCES rich_edit_layout.cpp editing_clipboard.h editing_clipboard.cpp)
