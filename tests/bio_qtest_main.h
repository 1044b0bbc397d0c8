// The main() of every widget test: a QApplication set up as the program sets itself up, the
// German locale pinned so decimal commas hold on any machine, then the test object's slots.
#pragma once

#include <QApplication>
#include <QLocale>
#include <QTest>

#include "platform/application.h"

#define BIO_QTEST_MAIN(TestClass)                                    \
  int main(int argc, char* argv[]) {                                 \
    QApplication application(argc, argv);                            \
    bio::SetUpApplication(application);                              \
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); \
    TestClass test;                                                  \
    return QTest::qExec(&test, argc, argv);                          \
  }
