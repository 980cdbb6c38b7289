/*
 * Gives specimens estimates for the landmarks they lack, or removes those landmarks from every
 * specimen. The landmarks are first split into missing and present per specimen and data that
 * cannot be handled is refused with a RunError. Then one of three ways is taken: dropping, a
 * spline from the mean of chosen complete specimens, or a ridge regression on complete specimens.
 * The list of gaps in the dataset decides which specimens count as complete, so all references are
 * chosen while it is still filled, and it is cleared last. The report gathers what was done, and
 * the note for the user is worded from it alone.
 */
#include "shapes/missing_landmarks.h"

#include "core/errors.h"
#include "core/text_format.h"
#include "shapes/linear_system.h"
#include "shapes/procrustes_fit.h"
#include "shapes/thin_plate_spline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace vorlan {

namespace {

// The missing and present landmarks of one specimen.
struct LandmarkSplit {
    std::vector<int> missing;
    std::vector<int> present;
};

// The missing landmarks keep the order of the dataset's list, while the present ones come out
// ascending because they are read off a flag array. With 5 landmarks and number 3 missing, present
// is {0, 1, 2, 4}. A specimen without gaps gets an empty missing list, by which the estimation
// skips it.
std::vector<LandmarkSplit> splitsOf(const Dataset& data) {
    std::vector<LandmarkSplit> splits(static_cast<std::size_t>(data.specimensRead));
    for (const MissingLandmark& gap : data.missingLandmarks) {
        splits[static_cast<std::size_t>(gap.specimen)].missing.push_back(gap.landmark);
    }
    for (LandmarkSplit& split : splits) {
        std::vector<char> absent(static_cast<std::size_t>(data.landmarkCount), 0);
        for (const int l : split.missing) {
            absent[static_cast<std::size_t>(l)] = 1;
        }
        for (int l = 0; l < data.landmarkCount; ++l) {
            if (absent[static_cast<std::size_t>(l)] == 0) {
                split.present.push_back(l);
            }
        }
    }
    return splits;
}

std::string specimenName(const Dataset& data, int record) {
    const Specimen& specimen = data.specimens[static_cast<std::size_t>(record)];
    return formatText("specimen %i (%s)", specimen.specimenNumber, identifierOf(specimen).c_str());
}

[[noreturn]] void refuse(const std::string& problem) {
    throw RunError("\nError. --missing: " + problem);
}

// Runs before the method is looked at, so these limits hold for dropping as well as for
// estimating. Only the first unusable specimen is reported.
void refuseUnusableSpecimens(const Dataset& data, const std::vector<LandmarkSplit>& splits) {
    const int needed = data.dimensionCount + 1;
    for (int n = 0; n < data.specimensRead; ++n) {
        const LandmarkSplit& split = splits[static_cast<std::size_t>(n)];
        const int missing = static_cast<int>(split.missing.size());
        // Doubling avoids the rounding of an integer half. Of 9 landmarks 4 may be missing (8 > 9
        // fails) but not 5; of 10, exactly 5 still pass.
        if (2 * missing > data.landmarkCount) {
            refuse(formatText("%s has %i of its %i landmarks missing: more than half of them cannot be "
                              "estimated",
                              specimenName(data, n).c_str(), missing, data.landmarkCount));
        }
        // A specimen can pass the test above and fail here: with 4 landmarks in two dimensions, 2
        // missing are not more than half, but the 2 present are fewer than the 3 needed.
        if (missing > 0 && static_cast<int>(split.present.size()) < needed) {
            refuse(formatText("%s has %i landmarks present: a thin-plate spline needs at least %i",
                              specimenName(data, n).c_str(), static_cast<int>(split.present.size()), needed));
        }
    }
}

// The result is sorted and free of repeats. dropLandmarks subtracts its length from the landmark
// count, so a landmark missing in several specimens must be listed once.
std::vector<int> landmarksMissingAnywhere(const Dataset& data) {
    std::vector<int> landmarks;
    for (const MissingLandmark& gap : data.missingLandmarks) {
        landmarks.push_back(gap.landmark);
    }
    std::sort(landmarks.begin(), landmarks.end());
    landmarks.erase(std::unique(landmarks.begin(), landmarks.end()), landmarks.end());
    return landmarks;
}

// A landmark missing everywhere also means that no specimen is complete. This check therefore has
// to come before the one for complete specimens, or the user would not be told which landmark is
// to blame.
void refuseLandmarksMissingEverywhere(const Dataset& data) {
    std::vector<int> missingCount(static_cast<std::size_t>(data.landmarkCount), 0);
    for (const MissingLandmark& gap : data.missingLandmarks) {
        ++missingCount[static_cast<std::size_t>(gap.landmark)];
    }
    for (int l = 0; l < data.landmarkCount; ++l) {
        if (missingCount[static_cast<std::size_t>(l)] == data.specimensRead) {
            refuse(
                formatText("landmark %i is missing in every specimen: there is nothing to estimate it from "
                           "(--estimate drop leaves it out)",
                           l));
        }
    }
}

std::vector<char> completeSpecimens(const Dataset& data) {
    std::vector<char> complete(static_cast<std::size_t>(data.specimensRead), 1);
    for (const MissingLandmark& gap : data.missingLandmarks) {
        complete[static_cast<std::size_t>(gap.specimen)] = 0;
    }
    return complete;
}

// The stage of kReferenceStageCount equal stages of its species' age range that a specimen's age
// falls in; -1 when the species' ages do not differ.
int referenceStageOf(const Dataset& data, int record) {
    const Specimen& specimen = data.specimens[static_cast<std::size_t>(record)];
    double youngest = specimen.age;
    double oldest = specimen.age;
    // The age range is taken over all specimens read of the species, incomplete ones included, so
    // every specimen of a species is measured against the same stage boundaries.
    for (int n = 0; n < data.specimensRead; ++n) {
        const Specimen& other = data.specimens[static_cast<std::size_t>(n)];
        if (other.speciesIndex == specimen.speciesIndex) {
            youngest = std::min(youngest, other.age);
            oldest = std::max(oldest, other.age);
        }
    }
    if (!(oldest > youngest)) {
        return -1;
    }
    const double share = (specimen.age - youngest) / (oldest - youngest);
    // The oldest specimen has share 1 and would land one past the last stage, hence the minimum.
    // If there were 5 stages over ages 10 to 20, age 13 would give 0.3 * 5 = 1.5 and so stage 1,
    // and age 20 would give 5, cut back to 4.
    return std::min(kReferenceStageCount - 1, static_cast<int>(share * kReferenceStageCount));
}

Points pointsOf(ConstConfiguration configuration) {
    return Points(configuration.begin(), configuration.end());
}

// The Procrustes mean of the references (one reference is its own mean).
Points referenceMean(const Dataset& data, const std::vector<int>& records) {
    std::vector<Points> configurations;
    for (const int record : records) {
        configurations.push_back(pointsOf(data.shapes[record]));
    }
    if (configurations.size() == 1) {
        return configurations.front();
    }
    // The references are complete, so all landmarks can steer this superimposition. The regression
    // has to make do with those present in the specimen being estimated.
    std::vector<int> every(static_cast<std::size_t>(data.landmarkCount));
    for (int l = 0; l < data.landmarkCount; ++l) {
        every[static_cast<std::size_t>(l)] = l;
    }
    return superimposeOnLandmarks(configurations, every, data.dimensionCount);
}

// The points come out in the order of the given list. Two shapes cut with the same list therefore
// correspond entry by entry, which the spline needs to pair reference and specimen.
Points partOf(const Points& points, const std::vector<int>& landmarks) {
    Points part;
    for (const int l : landmarks) {
        part.push_back(points[static_cast<std::size_t>(l)]);
    }
    return part;
}

// The spline from the reference's present landmarks onto the specimen's carries the reference's
// missing landmarks onto the specimen. The spline does not change when its reference is moved,
// turned or scaled, so fitting the reference onto the specimen first gives the same estimate.
void estimateBySpline(Dataset& data, int record, const LandmarkSplit& split, const Points& reference) {
    const std::optional<ThinPlateSpline> spline =
        ThinPlateSpline::forReference(partOf(reference, split.present), data.dimensionCount);
    if (!spline) {
        refuse(formatText("the landmarks present in %s lie %s in its reference shape: a thin-plate spline "
                          "cannot be fitted to them",
                          specimenName(data, record).c_str(),
                          data.dimensionCount == 3 ? "on one plane" : "on one line"));
    }
    Configuration shape = data.shapes[record];
    // The warp is settled from the present landmarks before anything is written, and the loop
    // below assigns only the missing ones, so the measured coordinates stay as read.
    const SplineWarp warp = spline->warpOnto(partOf(pointsOf(shape), split.present));
    for (const int l : split.missing) {
        shape[static_cast<std::size_t>(l)] = spline->map(warp, reference[static_cast<std::size_t>(l)]);
    }
}

// The rows of `values` (count rows of `width`) less their column means, which are returned.
std::vector<double> centreColumns(std::vector<double>& values, std::size_t count, std::size_t width) {
    // The caller keeps the means to shift later values by the same amount. The count must not be
    // 0, as the sums are divided by it.
    std::vector<double> means(width, 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t c = 0; c < width; ++c) {
            means[c] += values[i * width + c];
        }
    }
    for (double& mean : means) {
        mean /= static_cast<double>(count);
    }
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t c = 0; c < width; ++c) {
            values[i * width + c] -= means[c];
        }
    }
    return means;
}

// Gives one row per configuration, with the coordinates of each listed landmark side by side. Two
// configurations with landmarks {1, 4} in two dimensions give two rows of four values: x1, y1, x4,
// y4. The z is left out in two dimensions, as a constant column would only widen the table and
// break the count of values per landmark that the reader of the prediction relies on.
std::vector<double> flatten(const std::vector<Points>& configurations, const std::vector<int>& landmarks,
                            int dimensionCount) {
    std::vector<double> values;
    for (const Points& configuration : configurations) {
        for (const int l : landmarks) {
            const Landmark& p = configuration[static_cast<std::size_t>(l)];
            values.push_back(p.x);
            values.push_back(p.y);
            if (dimensionCount == 3) {
                values.push_back(p.z);
            }
        }
    }
    return values;
}

// Ridge regression in its dual form, which needs only a system as large as the number of
// specimens: there are far more coordinates than specimens. The ridge is chosen by
// leave-one-out error among a range of shares of the predictors' variance.
class RidgeRegression {
  public:
    // Both tables hold one row per specimen in the same order, and the count must be at least 1.
    // The order of the steps matters: the inner products are taken from centred predictors, and
    // the choice of the ridge needs both them and the centred responses.
    RidgeRegression(std::vector<double> predictors, std::vector<double> responses, std::size_t count)
        : count_(count), predictorWidth_(predictors.size() / count), responseWidth_(responses.size() / count),
          predictors_(std::move(predictors)), responses_(std::move(responses)) {
        predictorMeans_ = centreColumns(predictors_, count_, predictorWidth_);
        responseMeans_ = centreColumns(responses_, count_, responseWidth_);
        // This is the K of the comments below: entry (i, j) is the inner product of the centred
        // predictors of specimens i and j. Its size depends on the number of specimens alone.
        gram_.assign(count_ * count_, 0.0);
        for (std::size_t i = 0; i < count_; ++i) {
            for (std::size_t j = 0; j < count_; ++j) {
                double sum = 0.0;
                for (std::size_t c = 0; c < predictorWidth_; ++c) {
                    sum += predictors_[i * predictorWidth_ + c] * predictors_[j * predictorWidth_ + c];
                }
                gram_[i * count_ + j] = sum;
            }
        }
        chooseRidge();
    }

    // Starts from the mean response and adds the centred responses of the specimens, each with its
    // own weight. The predictor must list its coordinates in the same order as the table's rows.
    // Without a factorised system the mean itself is the answer.
    std::vector<double> predict(const std::vector<double>& predictor) const {
        std::vector<double> prediction = responseMeans_;
        if (!system_) {
            return prediction;
        }
        std::vector<double> weights(count_, 0.0);
        for (std::size_t i = 0; i < count_; ++i) {
            double sum = 0.0;
            for (std::size_t c = 0; c < predictorWidth_; ++c) {
                // The new predictor is shifted by the means of the training table, not by its own,
                // so that it is measured from the same origin as the rows it is compared with.
                sum += predictors_[i * predictorWidth_ + c] * (predictor[c] - predictorMeans_[c]);
            }
            weights[i] = sum;
        }
        // Replaces the inner products by the weights, the solution of (K + rI) w = k.
        system_->solve(weights);
        for (std::size_t i = 0; i < count_; ++i) {
            for (std::size_t c = 0; c < responseWidth_; ++c) {
                prediction[c] += weights[i] * responses_[i * responseWidth_ + c];
            }
        }
        return prediction;
    }

  private:
    std::optional<LuFactorisation> factorise(double ridge) const {
        // Works on a copy, because the plain K is needed again for the next ridge and for the hat
        // matrix.
        std::vector<double> matrix = gram_;
        for (std::size_t i = 0; i < count_; ++i) {
            matrix[i * count_ + i] += ridge;
        }
        return LuFactorisation::of(std::move(matrix), static_cast<int>(count_));
    }

    // Leave-one-out residuals of ridge regression: the fitted residual over 1 - h_ii, H = K (K + rI)^-1.
    double leaveOneOutError(const LuFactorisation& system) const {
        // Solving for the columns of the identity matrix yields the inverse of K + rI in one call.
        std::vector<double> inverse(count_ * count_, 0.0);
        for (std::size_t i = 0; i < count_; ++i) {
            inverse[i * count_ + i] = 1.0;
        }
        system.solve(inverse, static_cast<int>(count_));
        double error = 0.0;
        for (std::size_t i = 0; i < count_; ++i) {
            std::vector<double> hat(count_, 0.0); // row i of H
            for (std::size_t j = 0; j < count_; ++j) {
                double sum = 0.0;
                for (std::size_t k = 0; k < count_; ++k) {
                    sum += gram_[i * count_ + k] * inverse[k * count_ + j];
                }
                hat[j] = sum;
            }
            // When h_ii comes close to 1 the fit merely reproduces the specimen and the division
            // below would blow up. The infinite error returned then keeps this ridge from being
            // chosen, since it can never be smaller than the best so far.
            const double leverage = 1.0 - hat[i];
            if (!(leverage > 1e-12)) {
                return std::numeric_limits<double>::infinity();
            }
            for (std::size_t c = 0; c < responseWidth_; ++c) {
                double fitted = 0.0;
                for (std::size_t j = 0; j < count_; ++j) {
                    fitted += hat[j] * responses_[j * responseWidth_ + c];
                }
                // A specimen that pulls the fit towards itself has its residual enlarged: a
                // residual of 0.2 with h_ii = 0.6 counts as 0.2 / 0.4 = 0.5.
                const double residual = (responses_[i * responseWidth_ + c] - fitted) / leverage;
                error += residual * residual;
            }
        }
        return error;
    }

    void chooseRidge() {
        double trace = 0.0;
        for (std::size_t i = 0; i < count_; ++i) {
            trace += gram_[i * count_ + i];
        }
        // A trace of 0 means that the predictors do not differ between the specimens, which leaves
        // nothing to regress on either.
        if (count_ < 3 || !(trace > 0.0)) {
            return; // too few specimens to regress on: the mean of the missing landmarks
        }
        const double shares[] = {1e-4, 1e-3, 3e-3, 1e-2, 3e-2, 0.1, 0.3, 1.0, 3.0, 10.0, 100.0};
        double bestError = std::numeric_limits<double>::infinity();
        for (const double share : shares) {
            // The ridge is a share of the mean diagonal entry of K, so the choice does not depend
            // on the units of the shapes. With 3 specimens and a trace of 6, the share 0.1 gives a
            // ridge of 0.1 * 6 / 3 = 0.2.
            std::optional<LuFactorisation> system = factorise(share * trace / static_cast<double>(count_));
            if (!system) {
                continue;
            }
            const double error = leaveOneOutError(*system);
            // The comparison is strict and the shares ascend, so the smaller ridge wins a tie. If
            // no share gives a finite error, system_ stays empty and predict falls back on the
            // mean.
            if (error < bestError) {
                bestError = error;
                system_ = std::move(system);
            }
        }
    }

    // The order of these members matters: they are initialised as declared, and the two widths
    // must be computed from the constructor's tables before those are moved into the members
    // below.
    std::size_t count_;
    std::size_t predictorWidth_;
    std::size_t responseWidth_;
    std::vector<double> predictors_; // centred, a row per specimen
    std::vector<double> responses_;  // centred
    std::vector<double> predictorMeans_;
    std::vector<double> responseMeans_;
    std::vector<double> gram_;
    std::optional<LuFactorisation> system_; // K + rI for the chosen ridge r; none: the mean
};

// The complete specimens, superimposed on the specimen's present landmarks, predict its missing
// landmarks from its present ones; the specimen, fitted onto their mean, takes the prediction
// back into its own position, orientation and size. Its present landmarks stay as they are.
void estimateByRegression(Dataset& data, int record, const LandmarkSplit& split,
                          const std::vector<int>& references) {
    const int D = data.dimensionCount;
    std::vector<Points> configurations;
    for (const int reference : references) {
        configurations.push_back(pointsOf(data.shapes[reference]));
    }
    // Only landmarks the specimen has can take part here. The specimen is fitted onto the
    // resulting mean by the same landmarks, which makes its predictors comparable with those of
    // the references.
    const Points mean = superimposeOnLandmarks(configurations, split.present, D);
    Configuration shape = data.shapes[record];
    const Similarity ontoMean = fitOnLandmarks(shape, mean, split.present, D);
    // The fitted specimen is a copy used for the prediction only; the stored shape is not moved.
    Points fitted = pointsOf(shape);
    applySimilarity(fitted, ontoMean);
    const RidgeRegression regression(flatten(configurations, split.present, D),
                                     flatten(configurations, split.missing, D), configurations.size());
    const std::vector<double> prediction = regression.predict(flatten({fitted}, split.present, D));
    const auto at = static_cast<std::size_t>(D);
    // The prediction holds D values per missing landmark, in the order of split.missing: in three
    // dimensions the landmark at m = 2 starts at value 6.
    for (std::size_t m = 0; m < split.missing.size(); ++m) {
        const Landmark estimate{prediction[m * at], prediction[m * at + 1],
                                D == 3 ? prediction[m * at + 2] : 0.0};
        shape[static_cast<std::size_t>(split.missing[m])] = ontoMean.applyInverse(estimate);
    }
}

// A negative species selects the complete specimens of all species. The records come out
// ascending, and the list is empty when none qualifies.
std::vector<int> completeOfSpecies(const Dataset& data, int species, const std::vector<char>& complete) {
    std::vector<int> records;
    for (int n = 0; n < data.specimensRead; ++n) {
        if (complete[static_cast<std::size_t>(n)] != 0 &&
            (species < 0 || data.specimens[static_cast<std::size_t>(n)].speciesIndex == species)) {
            records.push_back(n);
        }
    }
    return records;
}

// The curves' landmarks follow the landmarks kept; a semilandmark dropped leaves its curve, but a
// curve cannot lose the fixed landmark it ends on.
void renumberCurves(CurveData& curves, const std::vector<char>& keep) {
    // Dropped landmarks keep the -1 and the kept ones close ranks in their old order: keep {1, 0,
    // 1, 1} gives {0, -1, 1, 2}.
    std::vector<int> renumbered(keep.size(), -1);
    int next = 0;
    for (std::size_t l = 0; l < keep.size(); ++l) {
        if (keep[l] != 0) {
            renumbered[l] = next++;
        }
    }
    // A negative landmark number passes through unchanged. A negative result therefore means
    // "dropped" only for a number that was not negative before, which is why the checks on the
    // curve ends test that first.
    const auto renumber = [&renumbered](int landmark) {
        return landmark < 0 ? landmark : renumbered[static_cast<std::size_t>(landmark)];
    };
    for (CurveLayout& layout : curves.layouts) {
        if ((layout.startLandmark >= 0 && renumber(layout.startLandmark) < 0) ||
            (layout.endLandmark >= 0 && renumber(layout.endLandmark) < 0)) {
            throw RunError(
                formatText("\nError. --estimate drop: landmark %i ends a curve and cannot be left out",
                           renumber(layout.startLandmark) < 0 ? layout.startLandmark : layout.endLandmark));
        }
        layout.startLandmark = renumber(layout.startLandmark);
        layout.endLandmark = renumber(layout.endLandmark);
    }
    for (SemilandmarkCurve& curve : curves.curves) {
        std::vector<int> kept;
        for (const int l : curve.landmarks) {
            if (renumber(l) >= 0) {
                kept.push_back(renumber(l));
            }
        }
        curve.landmarks = std::move(kept);
    }
    // The fixed landmarks are those numbered below fixedLandmarkCount. As renumbering keeps the
    // order, the ones that remain are still in front, and counting them gives the new limit: with
    // 3 fixed landmarks and number 1 dropped, it becomes 2.
    int fixed = 0;
    for (int l = 0; l < curves.fixedLandmarkCount; ++l) {
        fixed += keep[static_cast<std::size_t>(l)] != 0 ? 1 : 0;
    }
    curves.fixedLandmarkCount = fixed;
}

void dropLandmarks(Dataset& data, const std::vector<int>& dropped) {
    std::vector<char> keep(static_cast<std::size_t>(data.landmarkCount), 1);
    for (const int l : dropped) {
        keep[static_cast<std::size_t>(l)] = 0;
    }
    const int kept = data.landmarkCount - static_cast<int>(dropped.size());
    // Tested before the dataset is touched. The least number is 3 landmarks in two dimensions and
    // 4 in three.
    if (kept < data.dimensionCount + 1) {
        throw RunError(formatText("\nError. --estimate drop: %i landmarks are present in every specimen; the "
                                  "analysis needs at least %i",
                                  kept, data.dimensionCount + 1));
    }
    ConfigurationTable shapes(data.configurationCount, kept);
    // Covers every configuration in the table, not just the specimens read, since one table has a
    // single landmark count for all its rows.
    for (int n = 0; n < data.configurationCount; ++n) {
        std::size_t to = 0;
        for (int l = 0; l < data.landmarkCount; ++l) {
            if (keep[static_cast<std::size_t>(l)] != 0) {
                shapes[n][to++] = data.shapes[n][static_cast<std::size_t>(l)];
            }
        }
    }
    data.shapes = std::move(shapes);
    // Set only after the copying, which still walks the old landmark numbers.
    data.landmarkCount = kept;
    renumberCurves(data.curves, keep);
}

// "1 complete specimen", "3 complete specimens".
std::string completeCount(const std::vector<int>& records) {
    return formatText("%i complete specimen%s", static_cast<int>(records.size()),
                      records.size() == 1 ? "" : "s");
}

const char* methodName(MissingEstimation method) {
    switch (method) {
    case MissingEstimation::ThinPlateSpline:
        return "thin-plate spline";
    case MissingEstimation::Regression:
        return "regression";
    case MissingEstimation::Drop:
        return "drop";
    }
    return "";
}

} // namespace

int MissingLandmarkReport::estimatedCount() const {
    int count = 0;
    for (const SpecimenEstimate& specimen : estimated) {
        count += static_cast<int>(specimen.landmarks.size());
    }
    return count;
}

std::string landmarkList(const std::vector<int>& landmarks) {
    std::string list;
    for (const int l : landmarks) {
        list += formatText("%s%i", list.empty() ? "" : ", ", l);
    }
    return list;
}

// Tries three choices in turn: the complete specimens of all species if the specimen's own has
// none, all of its species if the ages there do not differ, and otherwise those in the nearest age
// stage. Completeness is read from the dataset's list of gaps, so this must be called before that
// list is cleared. The records are empty only when no specimen at all is complete, which the
// caller has to rule out.
ReferenceSpecimens nearestCompleteSpecimens(const Dataset& data, int record) {
    const std::vector<char> complete = completeSpecimens(data);
    const Specimen& specimen = data.specimens[static_cast<std::size_t>(record)];
    const std::vector<int> ofSpecies = completeOfSpecies(data, specimen.speciesIndex, complete);
    if (ofSpecies.empty()) {
        const std::vector<int> all = completeOfSpecies(data, -1, complete);
        return {all, formatText("the mean of %s%s (none of %s is complete)", all.size() > 1 ? "all " : "the ",
                                completeCount(all).c_str(), specimen.speciesName.c_str())};
    }
    const int stage = referenceStageOf(data, record);
    if (stage < 0) {
        return {ofSpecies, formatText("the mean of %s%s of %s", ofSpecies.size() > 1 ? "all " : "the ",
                                      completeCount(ofSpecies).c_str(), specimen.speciesName.c_str())};
    }
    // Stages of one species differ by less than the stage count, so this start value is always
    // undercut and the loop below finds at least one record. For a specimen in stage 1 with
    // complete ones in stages 0, 2 and 4, the nearest distance is 1 and both stages 0 and 2 are
    // taken.
    int nearest = kReferenceStageCount;
    for (const int n : ofSpecies) {
        nearest = std::min(nearest, std::abs(referenceStageOf(data, n) - stage));
    }
    ReferenceSpecimens chosen;
    for (const int n : ofSpecies) {
        if (std::abs(referenceStageOf(data, n) - stage) == nearest) {
            chosen.records.push_back(n);
        }
    }
    chosen.description =
        nearest == 0
            ? formatText("the mean of the %s of %s in its own age stage (%i of %i)",
                         completeCount(chosen.records).c_str(), specimen.speciesName.c_str(), stage + 1,
                         kReferenceStageCount)
            : formatText("the mean of the %s of %s in the age stage nearest its own (%i of %i) that has "
                         "any, %i stage%s away",
                         completeCount(chosen.records).c_str(), specimen.speciesName.c_str(), stage + 1,
                         kReferenceStageCount, nearest, nearest > 1 ? "s" : "");
    return chosen;
}

// Changes the dataset in place and reports how. On return the list of gaps is empty.
MissingLandmarkReport estimateMissingLandmarks(Dataset& data, MissingEstimation method) {
    MissingLandmarkReport report;
    report.asked = true;
    report.method = method;
    report.landmarksRead = data.landmarkCount;
    if (data.missingLandmarks.empty()) {
        return report;
    }
    // The splits are taken once, before any change, and stay valid throughout the estimation
    // because the landmark numbers do not change there.
    const std::vector<LandmarkSplit> splits = splitsOf(data);
    refuseUnusableSpecimens(data, splits);
    if (method == MissingEstimation::Drop) {
        report.dropped = landmarksMissingAnywhere(data);
        dropLandmarks(data, report.dropped);
        // The entries refer to landmarks that are gone and to numbers that have since shifted, so
        // they must not outlive the drop.
        data.missingLandmarks.clear();
        return report;
    }
    refuseLandmarksMissingEverywhere(data);
    const std::vector<char> complete = completeSpecimens(data);
    std::vector<std::pair<int, ReferenceSpecimens>> references;
    for (int n = 0; n < data.specimensRead; ++n) {
        const LandmarkSplit& split = splits[static_cast<std::size_t>(n)];
        if (split.missing.empty()) {
            continue;
        }
        if (method == MissingEstimation::ThinPlateSpline) {
            references.emplace_back(n, nearestCompleteSpecimens(data, n));
        } else {
            const Specimen& specimen = data.specimens[static_cast<std::size_t>(n)];
            std::vector<int> records = completeOfSpecies(data, specimen.speciesIndex, complete);
            std::string description = formatText(
                "a regression on the %s of %s", completeCount(records).c_str(), specimen.speciesName.c_str());
            // Three is also the least number with which RidgeRegression fits anything. If all
            // species together have fewer, it predicts the mean of those there are.
            if (records.size() < 3) {
                records = completeOfSpecies(data, -1, complete);
                description = formatText("a regression on all %s (%s has fewer than 3)",
                                         completeCount(records).c_str(), specimen.speciesName.c_str());
            }
            references.emplace_back(n, ReferenceSpecimens{records, description});
        }
    }
    // Until here the lists of references may be empty. Once one complete specimen is known to
    // exist, each list has at least one record, which the mean and the regression need.
    if (completeOfSpecies(data, -1, complete).empty()) {
        refuse("no specimen has all its landmarks, and the estimates draw on those that have (--estimate "
               "drop leaves out the landmarks missing anywhere)");
    }
    // Only complete specimens serve as references, so no estimate draws on another.
    for (const auto& [record, reference] : references) {
        const LandmarkSplit& split = splits[static_cast<std::size_t>(record)];
        if (method == MissingEstimation::ThinPlateSpline) {
            estimateBySpline(data, record, split, referenceMean(data, reference.records));
        } else {
            estimateByRegression(data, record, split, reference.records);
        }
        report.estimated.push_back({record, split.missing, reference.description});
    }
    data.missingLandmarks.clear();
    return report;
}

std::string missingLandmarkNote(const MissingLandmarkReport& report) {
    if (!report.asked) {
        return "";
    }
    // A drop that had nothing to leave out passes on to the next test, where the empty list of
    // estimates gives the note that nothing was missing.
    if (report.method == MissingEstimation::Drop && !report.dropped.empty()) {
        return formatText(
            "Note: landmark%s %s (counted from 0) %s missing in some specimen and %s left out "
            "of every specimen (--estimate drop): %i of %i landmarks remain\n",
            report.dropped.size() > 1 ? "s" : "", landmarkList(report.dropped).c_str(),
            report.dropped.size() > 1 ? "are" : "is", report.dropped.size() > 1 ? "were" : "was",
            report.landmarksRead - static_cast<int>(report.dropped.size()), report.landmarksRead);
    }
    if (report.estimated.empty()) {
        return "Note: --missing found no missing landmark\n";
    }
    return formatText(
        "Note: %i missing landmarks of %i specimens were estimated (%s) before the analysis; the "
        "results page lists them\n",
        report.estimatedCount(), static_cast<int>(report.estimated.size()), methodName(report.method));
}

} // namespace vorlan
