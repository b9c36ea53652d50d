# Files of the text window: the RTF tokenizer, reader and writer and the RichEdit file I/O.
list(APPEND VELLIX_RICHTEXT_SOURCES
  rich_edit_io.cpp
  rtf_code_page.h rtf_code_page.cpp
  rtf_font_name.h
  rtf_tokenizer.h rtf_tokenizer.cpp
  rtf_reader.h rtf_reader.cpp
  rtf_writer.h rtf_writer.cpp
)

# The RTF reader's fuzz targets (clang and libFuzzer only).
option(VELLIX_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(VELLIX_FUZZ)
  add_subdirectory(${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_BINARY_DIR}/fuzz)
endif()
