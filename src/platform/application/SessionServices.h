#pragma once

#include <functional>
#include <memory>

// What the desktop session asks of the program while its event loop runs: ending it the way
// closing the window does when the session ends, and whatever the system's accessibility service
// needs to keep finding it. Each system has its own file of these parts.
class SessionServices {
public:
    explicit SessionServices(std::function<void()> endSession);
    ~SessionServices();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};
