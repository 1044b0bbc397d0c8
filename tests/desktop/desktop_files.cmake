# Tests of the desktop files, included by desktop/CMakeLists.txt, which makes them: the icon sizes
# scaled from the original, and the tree the install rules lay out.
bio_add_test(icons_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/icons_test.cpp
             LIBS Qt6::Gui GTest::gtest_main)
target_compile_definitions(icons_test PRIVATE
  BIO_ICON_SOURCE="${BIO_ICON_SOURCE}"
  BIO_ICON_DIR="${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor"
  BIO_APP_ID="${BIO_APP_ID}")

add_test(NAME install_tree
         COMMAND ${CMAKE_COMMAND}
                 -DBUILD_DIR=${PROJECT_BINARY_DIR}
                 -DDESTDIR=${CMAKE_CURRENT_BINARY_DIR}/install-check
                 -DPREFIX=${CMAKE_INSTALL_PREFIX}
                 -DBINDIR=${CMAKE_INSTALL_BINDIR}
                 -DDATADIR=${CMAKE_INSTALL_DATADIR}
                 -DAPP_ID=${BIO_APP_ID}
                 "-DICON_SIZES=${BIO_ICON_SIZES}"
                 -DVERSION=${PROJECT_VERSION}
                 -P ${CMAKE_CURRENT_LIST_DIR}/check_install.cmake)
