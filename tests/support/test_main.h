// One main() for every test program of a folder: GoogleTest's tests first, then each Qt Test
// class the program's files registered with BIO_QTEST, all in one QApplication set up as the
// program sets itself up, with the German locale pinned so decimal commas hold on any machine.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace bio {

// Adds a Qt Test class to the classes main() runs, in the order of registration.
int RegisterQtTest(std::function<std::unique_ptr<QObject>()> make);

}  // namespace bio

#define BIO_QTEST_CONCAT_(a, b) a##b
#define BIO_QTEST_NAME_(line) BIO_QTEST_CONCAT_(registeredQtTest, line)
#define BIO_QTEST(TestClass)                                                       \
  namespace {                                                                      \
  [[maybe_unused]] const int BIO_QTEST_NAME_(__LINE__) = ::bio::RegisterQtTest(    \
      []() -> std::unique_ptr<QObject> { return std::make_unique<TestClass>(); }); \
  }
