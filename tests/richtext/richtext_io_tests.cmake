# Tests of the RTF tokenizer, reader and writer and of the text window's files.
set(_rtf_io_tests
  rtf_tokenizer_test.cpp
  rtf_reader_test.cpp
  rtf_writer_test.cpp
  rich_edit_io_test.cpp
)
list(APPEND VELLIX_RICHTEXT_TEST_SOURCES ${_rtf_io_tests})
