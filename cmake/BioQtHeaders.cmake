# Qt's widget headers cost more to parse than most of our sources: they are precompiled once per
# build directory and shared by every Qt target (bio_use_qt_pch), the windows' tests included.
# A build with precompiled headers turned off (CMAKE_DISABLE_PRECOMPILE_HEADERS, as the Debian
# package's) has neither the shared header nor a target that reuses it: CMake 4 warns of every
# reuse of a header that is not made.
function(bio_use_qt_pch target)
  if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} REUSE_FROM bio_qt_pch)
  endif()
endfunction()

if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  add_library(bio_qt_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
  target_link_libraries(bio_qt_pch PRIVATE Qt6::Widgets)
  target_precompile_headers(bio_qt_pch PRIVATE
    <QApplication> <QDir> <QFrame> <QImage> <QLabel> <QLineEdit> <QListWidget> <QLocale>
    <QPainter> <QPushButton> <QString> <QWidget>)
endif()
