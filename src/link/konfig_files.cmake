# SPDX-License-Identifier: GPL-3.0-or-later
# The pen configuration dialog and its pair rule.
list(APPEND VELLIX_LINK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pair_rule.h ${CMAKE_CURRENT_LIST_DIR}/pair_rule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/t_konfig.h ${CMAKE_CURRENT_LIST_DIR}/t_konfig.cpp)
