# RichEdit: paragraph tab stops, find and the laid-out line count; the clipboard form of a
# selection.
list(APPEND VELLIX_RICHTEXT_SOURCES rich_edit_layout.cpp editing_clipboard.h editing_clipboard.cpp)
# Rich Text goes onto the clipboard once the RTF writer is part of the library.
if("rich_edit_io.cpp" IN_LIST VELLIX_RICHTEXT_SOURCES)
  set_source_files_properties(editing_clipboard.cpp PROPERTIES COMPILE_DEFINITIONS VELLIX_CLIPBOARD_RTF)
endif()
