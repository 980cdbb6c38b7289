/*
 * Superimposes the specimens in place when an alignment is set; otherwise leaves their coordinates
 * alone and judges how they are placed. The run enters by alignSpecimens and the check by
 * checkSpecimenAlignment, and both share superimposeWithNote and noteUnslidSemilandmarks. Remarks
 * on the computation go to the `notes` stream, while doubts about unaligned data come back as
 * ResultWarnings. alignSpecimens does not return those, so its caller gets them from
 * alignmentWarnings.
 */
#include "driver/specimen_alignment.h"

#include "core/parallel_tasks.h"
#include "core/text_format.h"
#include "shapes/semilandmark_sliding.h"
#include "shapes/superimposition.h"

#include <cstddef>

namespace vorlan {

namespace {

// Whatever is not a fixed landmark counts as a semilandmark: 30 landmarks with 12 fixed give 18.
int semilandmarkCount(const Dataset& data) {
    return data.landmarkCount - data.curves.fixedLandmarkCount;
}

const char* slideDescription(SlideCriterion criterion) {
    return criterion == SlideCriterion::BendingEnergy
               ? "the bending energy from the mean shape"
               : "the Procrustes distance to the mean shape (--slide procrustes)";
}

void noteSliding(const Dataset& data, const RunSettings& settings, const SlidingResult& sliding,
                 std::ostream& notes) {
    // The superimposition and the sliding come from one call, made with or without curves, so a
    // result without semilandmarks arrives here too and has nothing to tell.
    if (!data.curves.hasSemilandmarks()) {
        return;
    }
    printText(notes,
              "Note: the %i semilandmarks of %i curves slid along their tangents to lower %s, in %i rounds "
              "with the superimposition; bending energy from the mean, summed over the specimens: %g before "
              "sliding, %g after\n",
              semilandmarkCount(data), static_cast<int>(data.curves.curves.size()),
              slideDescription(settings.slide), sliding.rounds, sliding.energyBefore, sliding.energyAfter);
    // Running out of rounds does not stop the run: the coordinates of the last round are kept, and
    // this line in the notes is the only sign of it.
    if (!sliding.settled) {
        printText(notes, "Warning: the semilandmarks still moved after %i rounds of sliding\n",
                  sliding.rounds);
    }
}

void superimposeWithNote(Dataset& data, const RunSettings& settings, std::ostream& notes) {
    // This call changes the coordinates in `data`; the rest of the function only reports on the
    // result. The numbers of the superimposition itself sit inside the sliding result.
    const SlidingResult sliding =
        superimposeAndSlide(data, settings.alignment, settings.slide, threadCountFromEnvironment());
    const SuperimpositionResult& result = sliding.superimposition;
    printText(notes, "Note: the %i specimens were superimposed before the analysis: %s, %i iterations\n",
              data.specimensRead, alignmentDescription(settings.alignment), result.iterations);
    if (!result.converged) {
        printText(notes, "Warning: the mean shape of the superimposition still moved after %i iterations\n",
                  result.iterations);
    }
    noteSliding(data, settings, sliding, notes);
}

// Without --align the semilandmarks stay where resampling put them, evenly spaced along each curve.
void noteUnslidSemilandmarks(const Dataset& data, std::ostream& notes) {
    if (data.curves.hasSemilandmarks()) {
        printText(notes,
                  "Note: the %i semilandmarks of %i curves were not slid (sliding needs --align): they stand "
                  "where resampling put them, evenly spaced along each specimen's curve\n",
                  semilandmarkCount(data), static_cast<int>(data.curves.curves.size()));
    }
}

// `spread` must have been measured on this same `data`, since farthestSpecimen is used as an index
// into its specimens. The two tests are independent: data can get both warnings, the centroid one
// first, or none.
ResultWarnings spreadWarnings(const Dataset& data, const PlacementSpread& spread) {
    ResultWarnings warnings;
    if (spread.centroidsSpread) {
        const Specimen& farthest = data.specimens[static_cast<std::size_t>(spread.farthestSpecimen)];
        // The ratio sets the offset against the size of a specimen, which makes it free of the
        // unit of the coordinates: an offset of 12 with a median radius of 4 reads "3.0 times".
        warnings.push_back({formatText(
            "the specimens do not look superimposed: the centroid of specimen %i (%s) lies %g from the mean "
            "centroid, %.1f times the median distance of landmarks from their centroid (%g); the analysis "
            "compares coordinates as they stand: superimpose them first, or run with --align shape (or "
            "--align form to keep size)",
            farthest.specimenNumber, farthest.speciesName.c_str(), spread.largestCentroidOffset,
            spread.largestCentroidOffset / spread.medianRadius, spread.medianRadius)});
    }
    if (spread.sizesSpread) {
        warnings.push_back(
            {formatText("the centroid sizes of the specimens run from %g to %g: differences in "
                        "size count in every shape distance; to leave them out, run with "
                        "--align shape",
                        spread.smallestSize, spread.largestSize)});
    }
    return warnings;
}

} // namespace

void alignSpecimens(Dataset& data, const RunSettings& settings, std::ostream& notes) {
    if (settings.alignment == Alignment::None) {
        noteUnslidSemilandmarks(data, notes);
        return;
    }
    superimposeWithNote(data, settings, notes);
    notes.flush();
}

ResultWarnings alignmentWarnings(const Dataset& data, const RunSettings& settings) {
    // The spread is measured only on coordinates the run leaves as they were read; after a
    // superimposition the question no longer arises.
    if (settings.alignment != Alignment::None) {
        return {};
    }
    return spreadWarnings(data, measurePlacementSpread(data));
}

ResultWarnings checkSpecimenAlignment(Dataset& data, const RunSettings& settings, std::ostream& notes) {
    if (settings.alignment != Alignment::None) {
        superimposeWithNote(data, settings, notes);
        notes.flush();
    } else {
        noteUnslidSemilandmarks(data, notes);
    }
    // After the first branch this gives an empty list, because an alignment is set; only unaligned
    // data are measured here.
    return alignmentWarnings(data, settings);
}

} // namespace vorlan
