#pragma once
// Two ways of doing the same work timed in turn: each round a pass of each, the one that goes
// first changing from round to round, so that the machine's load and the caches touch both alike.
// Each way keeps its best pass.

#include <chrono>
#include <cstdio>

namespace qv::bench {

class PassesInTurn {
public:
    // One round: `engine` and `plain` each run once, in the order the round's number gives.
    template <typename Engine, typename Plain>
    void Round(Engine&& engine, Plain&& plain) {
        if (rounds_ % 2 == 0) {
            Keep(engineBest_, Time(engine));
            Keep(plainBest_, Time(plain));
        } else {
            Keep(plainBest_, Time(plain));
            Keep(engineBest_, Time(engine));
        }
        ++rounds_;
    }

    int Rounds() const { return rounds_; }
    double EngineSeconds() const { return engineBest_; }
    double PlainSeconds() const { return plainBest_; }
    double Ratio() const { return plainBest_ > 0 ? engineBest_ / plainBest_ : 0; }

    // The best passes and their ratio, after the benchmarks; nothing when no round ran.
    void Print(const char* engine, const char* plain, double goal) const {
        if (rounds_ == 0) return;
        std::printf("\nbest of %d passes in turn: %s %.1f ms, %s %.1f ms, ratio %.2f (goal %.2g)\n", rounds_, engine,
                    engineBest_ * 1000, plain, plainBest_ * 1000, Ratio(), goal);
    }

private:
    template <typename Pass>
    static double Time(Pass& pass) {
        const auto start = std::chrono::steady_clock::now();
        pass();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    static void Keep(double& best, double seconds) {
        if (best == 0 || seconds < best) best = seconds;
    }

    int rounds_ = 0;
    double engineBest_ = 0;
    double plainBest_ = 0;
};

}  // namespace qv::bench
