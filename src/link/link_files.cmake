# The pen link state machine T_RS232, the pen's text stream and the kept words.
list(APPEND VELLIX_LINK_SOURCES
  pen_char_table.h pen_char_table.cpp
  text_block.h text_block.cpp
  kept_words.h kept_words.cpp
)
