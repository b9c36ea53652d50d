# SPDX-License-Identifier: GPL-3.0-or-later
# The pen link window T_RS232 over the link core, and the writer of fetched text into the
# text window.
list(APPEND VELLIX_LINK_SOURCES
  fetch_archiver.h
  pen_text_writer.h pen_text_writer.cpp
  t_rs232.h t_rs232.cpp
)
