# SPDX-License-Identifier: GPL-3.0-or-later
# Files of the text window: the RTF tokenizer, reader and writer and the RichEdit file I/O.
list(APPEND VELLIX_RICHTEXT_SOURCES
  rich_edit_io.cpp
  rtf_code_page.h rtf_code_page.cpp
  rtf_font_name.h
  rtf_tokenizer.h rtf_tokenizer.cpp
  rtf_reader.h rtf_reader.cpp
)
