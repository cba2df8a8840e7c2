#include "QtTestApp.h"

#include <string>
#include <utility>

#include <QApplication>

namespace zq::test {

namespace {

class QtAppEnvironment : public testing::Environment {
public:
    QtAppEnvironment(const char* name, std::function<void()> beforeApp)
        : name_(name), beforeApp_(std::move(beforeApp)) {
        argv_[0] = name_.data();
    }

    void SetUp() override {
        if (beforeApp_) beforeApp_();
        app_ = new QApplication(argc_, argv_);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    // QApplication keeps references to argc and argv: they live as long as
    // the environment, which outlives the application.
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::function<void()> beforeApp_;
    QApplication* app_ = nullptr;
};

}  // namespace

testing::Environment* addQtAppEnvironment(const char* name, std::function<void()> beforeApp) {
    return testing::AddGlobalTestEnvironment(new QtAppEnvironment(name, std::move(beforeApp)));
}

}  // namespace zq::test
