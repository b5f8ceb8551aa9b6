/*
 * Holds placeholder descriptors open on /dev/null, topped up to a set count, so that closing them
 * makes room for others.
 */
#include "platform/application/DescriptorReserve.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

int openPlaceholder() {
    return open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

DescriptorReserve::DescriptorReserve(int count)
    : count_(count) {
    take();
}

DescriptorReserve::~DescriptorReserve() {
    release();
}

int DescriptorReserve::openable(int atMost) {
    return DescriptorReserve(atMost).held();
}

void DescriptorReserve::take() {
    // Stops at the first failed open, so fewer than count_ may be held; an existing holding is
    // only topped up.
    for (int fd = 0; held() < count_ && (fd = openPlaceholder()) >= 0;)
        held_.push_back(fd);
}

void DescriptorReserve::release() {
    for (const int fd : held_)
        close(fd);
    held_.clear();
}

DescriptorReserve::Lent::Lent(DescriptorReserve &reserve)
    : reserve_(reserve) {
    reserve_.release();
}

DescriptorReserve::Lent::~Lent() {
    reserve_.take();
}
