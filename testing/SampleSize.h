#pragma once
// How many generated cases a randomized comparison runs. Every sample is seeded, so a run repeats;
// its size fits the build: the whole of `deep` when QV_DEEP_TESTS is set in the environment (a
// deep run, by hand), `everyday` in the plain build and `sanitized` under AddressSanitizer, whose
// runs are several times slower. Keeping a test under half a minute on a slow machine is the aim.

namespace qv::test {

struct SampleSizes {
    int deep = 0;
    int everyday = 0;
    int sanitized = 0;
};

int SampleSize(const SampleSizes& sizes);

}  // namespace qv::test
