/*
 * Collects test factories during static initialisation, then runs them after GoogleTest and folds
 * all results into one exit status.
 */
#include "tests/support/test_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <vector>

#include "services/application.h"

namespace bio {
namespace {

// A function-local static exists from its first use, so files may register in whatever order their
// initialisers run.
std::vector<std::function<std::unique_ptr<QObject>()>>& QtTests() {
  static std::vector<std::function<std::unique_ptr<QObject>()>> tests;
  return tests;
}

}  // namespace

int RegisterQtTest(std::function<std::unique_ptr<QObject>()> make) {
  QtTests().push_back(std::move(make));
  return static_cast<int>(QtTests().size());
}

}  // namespace bio

int main(int argc, char* argv[]) {
  // Takes GoogleTest's own flags out of argv, which qExec parses later.
  testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  bio::SetUpApplication(application);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  int failed = RUN_ALL_TESTS() != 0 ? 1 : 0;
  for (const auto& make : bio::QtTests()) {
    const std::unique_ptr<QObject> test = make();
    failed += QTest::qExec(test.get(), argc, argv) != 0 ? 1 : 0;
  }
  return failed == 0 ? 0 : 1;
}
