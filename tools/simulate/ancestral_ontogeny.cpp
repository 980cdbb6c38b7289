#include "ancestral_ontogeny.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace vorlan::simulate {

double NormalDraws::uniform() {
    // 53 random bits, as many as a double holds.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

double NormalDraws::next() {
    if (hasSpare_) {
        hasSpare_ = false;
        return spare_;
    }
    double u = 0.0;
    while (u <= 0.0) {
        u = uniform();
    }
    const double v = uniform();
    const double radius = std::sqrt(-2.0 * std::log(u));
    const double angle = 2.0 * std::numbers::pi * v;
    spare_ = radius * std::sin(angle);
    hasSpare_ = true;
    return radius * std::cos(angle);
}

AncestralOntogeny makeAncestralOntogeny(int landmarkCount, int dimensionCount, NormalDraws& draws) {
    AncestralOntogeny ontogeny;
    ontogeny.landmarkCount = landmarkCount;
    ontogeny.dimensionCount = dimensionCount;
    const bool space = dimensionCount == 3;
    for (int l = 0; l < landmarkCount; ++l) {
        const double angle = 2.0 * std::numbers::pi * l / landmarkCount;
        const double radius = 1.0 + 0.1 * draws.next();
        Landmark base{radius * std::cos(angle), radius * std::sin(angle), 0.0};
        if (space) {
            base.z = 0.5 * std::sin(3.0 * angle) + 0.1 * draws.next();
        }
        // Over the root's whole ontogeny a landmark moves by about half the radius, partly outwards
        // (growth of one region more than another) and partly at random; the bend keeps the path
        // from being a straight line, so that the start and the end of an ontogeny differ in kind.
        const double outwards = 0.25 * (1.0 + std::cos(angle));
        ontogeny.base.push_back(base);
        ontogeny.growth.push_back({outwards * base.x + 0.2 * draws.next(),
                                   outwards * base.y + 0.2 * draws.next(), space ? 0.2 * draws.next() : 0.0});
        ontogeny.bend.push_back(
            {0.15 * draws.next(), 0.15 * draws.next(), space ? 0.15 * draws.next() : 0.0});
    }
    return ontogeny;
}

void shapeAt(const AncestralOntogeny& ontogeny, double t, Configuration shape) {
    const double u = t / 8.0;
    for (std::size_t l = 0; l < shape.size(); ++l) {
        const Landmark& b = ontogeny.base[l];
        const Landmark& g = ontogeny.growth[l];
        const Landmark& c = ontogeny.bend[l];
        shape[l] =
            Landmark{b.x + u * g.x + u * u * c.x, b.y + u * g.y + u * u * c.y, b.z + u * g.z + u * u * c.z};
    }
}

double centroidSize(ConstConfiguration shape) {
    Landmark centre{0.0, 0.0, 0.0};
    for (const Landmark& point : shape) {
        centre.x += point.x;
        centre.y += point.y;
        centre.z += point.z;
    }
    const double n = static_cast<double>(shape.size());
    centre = Landmark{centre.x / n, centre.y / n, centre.z / n};
    double sum = 0.0;
    for (const Landmark& point : shape) {
        const double dx = point.x - centre.x;
        const double dy = point.y - centre.y;
        const double dz = point.z - centre.z;
        sum += dx * dx + dy * dy + dz * dz;
    }
    return std::sqrt(sum);
}

} // namespace vorlan::simulate
