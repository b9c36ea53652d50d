# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of the RTF tokenizer, reader and writer and of the text window's files.
set(_rtf_io_tests
  rtf_tokenizer_test.cpp
  rtf_reader_test.cpp
  rtf_writer_test.cpp
  rich_edit_io_test.cpp
  rtf_fixtures_test.cpp
)
list(APPEND VELLIX_RICHTEXT_TEST_SOURCES rtf_test_support.h ${_rtf_io_tests})
set_source_files_properties(rtf_fixtures_test.cpp PROPERTIES
  COMPILE_DEFINITIONS "VELLIX_RTF_DATA_DIR=\"${PROJECT_SOURCE_DIR}/tests/data/rtf\"")
