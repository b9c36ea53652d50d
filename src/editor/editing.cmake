# Editing aids, the find dialog and the information box of the text window.
list(APPEND VELLIX_EDITOR_SOURCES
  editing_aids.h editing_aids.cpp
)
