# SPDX-License-Identifier: GPL-3.0-or-later
# The pen link state machine T_RS232, the pen's text stream and the kept words.
list(APPEND VELLIX_LINK_SOURCES
  pen_char_table.h pen_char_table.cpp
  text_block.h text_block.cpp
  kept_words.h kept_words.cpp
)
list(APPEND VELLIX_LINK_SOURCES
  link_clock.h link_clock.cpp
  pen_config_exchange.h
  fetch_archiver.h
  pen_text_writer.h pen_text_writer.cpp
  port_messages.h port_messages.cpp
  t_rs232.h t_rs232.cpp t_rs232_states.cpp t_rs232_device.cpp text_window_guard.h
)
