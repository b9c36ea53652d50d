# SPDX-License-Identifier: GPL-3.0-or-later
# RichEdit: paragraph tab stops, find and the laid-out line count; the clipboard form of a
# selection; marks drawn over the text; the
# quality classes of the text counted.
list(APPEND VELLIX_RICHTEXT_SOURCES rich_edit_layout.cpp rich_edit_markers.cpp text_marker.h
  quality_counts.h quality_counts.cpp editing_clipboard.h editing_clipboard.cpp)
