# Qt's widget headers cost more to parse than most of our sources: they are precompiled once per
# build directory and shared by every Qt target (bio_use_qt_pch), the windows' tests included.
set(BIO_QT_HEADERS
  <QApplication> <QDir> <QFrame> <QImage> <QLabel> <QLineEdit> <QListWidget> <QLocale>
  <QPainter> <QPushButton> <QString> <QWidget>)

add_library(bio_qt_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(bio_qt_pch PRIVATE Qt6::Widgets)
target_precompile_headers(bio_qt_pch PRIVATE ${BIO_QT_HEADERS})

function(bio_use_qt_pch target)
  target_precompile_headers(${target} REUSE_FROM bio_qt_pch)
endfunction()
