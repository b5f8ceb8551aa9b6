#pragma once

#include <vector>

// Descriptors held back for a moment of need. A window needs descriptors to appear (its buffer
// comes from the X server as a shared-memory segment, passed as a descriptor), so a failure met
// for lack of descriptors could otherwise never be shown. The reserve is taken from the lowest
// free numbers, so that it stays usable when the descriptor limit is lowered while we run.
class DescriptorReserve {
public:
    explicit DescriptorReserve(int count);
    ~DescriptorReserve();
    DescriptorReserve(const DescriptorReserve &) = delete;
    DescriptorReserve &operator=(const DescriptorReserve &) = delete;

    int held() const { return int(held_.size()); }

    // How many more descriptors the process could open right now, counted up to `atMost`.
    static int openable(int atMost);

    // Frees the reserve for as long as it lives, and takes back as much as it can afterwards.
    class Lent {
    public:
        explicit Lent(DescriptorReserve &reserve);
        ~Lent();
        Lent(const Lent &) = delete;
        Lent &operator=(const Lent &) = delete;

    private:
        DescriptorReserve &reserve_;
    };

private:
    void take();
    void release();

    int count_;
    std::vector<int> held_;
};
