# SPDX-License-Identifier: GPL-3.0-or-later
# The main window T_Main: frame, commands, status line, animations, documents and printing.
list(APPEND VELLIX_EDITOR_SOURCES
  status_line.h status_line.cpp
  stock_animation.h stock_animation.cpp
  tool_icons.h tool_icons.cpp
  common_file_dialog.h common_file_dialog.cpp
  save_target.h save_target.cpp
  t_main.h t_main.cpp t_main_ui.cpp t_main_documents.cpp
  spoken_word_marker.h spoken_word_marker.cpp
  read_aloud_commands.h read_aloud_commands.cpp)
list(APPEND VELLIX_EDITOR_LIBS vellix_settings vellix_language vellix_speech Qt6::Widgets Qt6::PrintSupport)
