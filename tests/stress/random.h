#pragma once

#include <random>

namespace stress {

// Each thread of a stress host draws from a generator of its own, seeded from the run's seed.
using Random = std::mt19937;

inline int Uniform(Random& random, int low, int high)
{
    return std::uniform_int_distribution(low, high)(random);
}

inline bool Chance(Random& random, double probability)
{
    return std::bernoulli_distribution(probability)(random);
}

} // namespace stress
