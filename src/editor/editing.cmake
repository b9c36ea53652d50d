# SPDX-License-Identifier: GPL-3.0-or-later
# Editing aids, the find dialog and the information box of the text window.
list(APPEND VELLIX_EDITOR_SOURCES
  editing_aids.h editing_aids.cpp
  t_suchen.h t_suchen.cpp
  t_info.h t_info.cpp
)
set(VELLIX_HOMEPAGE "https://www.vellix.de" CACHE STRING "The maker's web address shown in the information box")
set_source_files_properties(t_info.cpp PROPERTIES COMPILE_DEFINITIONS
  "VELLIX_VERSION=\"${PROJECT_VERSION}\";VELLIX_HOMEPAGE=\"${VELLIX_HOMEPAGE}\"")
list(APPEND VELLIX_EDITOR_LIBS vellix_language)
