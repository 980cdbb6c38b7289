#include "driver/specimen_alignment.h"

#include "core/text_format.h"
#include "data/tps_writer.h"
#include "shapes/superimposition.h"

#include <cstddef>

namespace vorlan {

namespace {

void superimposeWithNote(Dataset& data, const RunSettings& settings, std::ostream& notes) {
    const SuperimpositionResult result = superimposeSpecimens(data, settings.alignment);
    printText(notes, "Note: the %i specimens were superimposed before the analysis: %s, %i iterations\n",
              data.specimensRead, alignmentDescription(settings.alignment), result.iterations);
    if (!result.converged) {
        printText(notes, "Warning: the mean shape of the superimposition still moved after %i iterations\n",
                  result.iterations);
    }
}

void warnOfSpread(const Dataset& data, const PlacementSpread& spread, std::ostream& notes) {
    if (spread.centroidsSpread) {
        const Specimen& farthest = data.specimens[static_cast<std::size_t>(spread.farthestSpecimen)];
        printText(notes,
                  "Warning: the specimens do not look superimposed: the centroid of specimen %i (%s) lies %g "
                  "from the mean centroid, %.1f times the median distance of landmarks from their centroid "
                  "(%g); the analysis compares coordinates as they stand: superimpose them first, or run "
                  "with --align shape (or --align form to keep size)\n",
                  farthest.specimenNumber, farthest.speciesName.c_str(), spread.largestCentroidOffset,
                  spread.largestCentroidOffset / spread.medianRadius, spread.medianRadius);
    }
    if (spread.sizesSpread) {
        printText(notes,
                  "Warning: the centroid sizes of the specimens run from %g to %g: differences in size "
                  "count in every shape distance; to leave them out, run with --align shape\n",
                  spread.smallestSize, spread.largestSize);
    }
}

} // namespace

std::string alignedDataFileName(const std::string& outputPrefix) {
    return outputPrefix + "_aligned.tps";
}

void alignSpecimens(Dataset& data, const RunSettings& settings, RunFiles& files, std::ostream& notes) {
    if (settings.alignment == Alignment::None) {
        return;
    }
    superimposeWithNote(data, settings, notes);
    const std::string name = alignedDataFileName(settings.outputPrefix);
    ResultFile file(files, name);
    writeSpecimenRecords(file.stream(), data);
    file.commit();
    printText(notes, "Note: the aligned specimens are in %s\n", name.c_str());
    notes.flush();
}

void checkSpecimenAlignment(Dataset& data, const RunSettings& settings, std::ostream& notes) {
    if (settings.alignment != Alignment::None) {
        superimposeWithNote(data, settings, notes);
    } else {
        warnOfSpread(data, measurePlacementSpread(data), notes);
    }
    notes.flush();
}

} // namespace vorlan
