# SPDX-License-Identifier: GPL-3.0-or-later
# The pen configuration dialog (its pair rule is in the link core).
list(APPEND VELLIX_LINK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/t_konfig.h ${CMAKE_CURRENT_LIST_DIR}/t_konfig.cpp)
