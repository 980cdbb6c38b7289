\name{vorlan}
\alias{vorlan}
\title{Changes in developmental timing on a tree}
\description{
Runs the VORLAN program on landmark configurations of specimens of several species at different
ages and a tree of the species. The program builds one ontogeny per species (mean shapes over
eight stages of the species' own age range), compares the ontogenies of every pair of species as
they are and under changes in developmental timing (onset and offset moved earlier or later),
picks the timing changes on every branch by parsimony, places every node's ontogeny on a common
axis of aligned stages and reconstructs the ancestral shapes and ages.
}
\usage{
vorlan(coords, species, age, tree, k = NULL, penalty = 0, decay = FALSE,
       replicates = NULL, onset_tree = FALSE, disparity = NULL, align = NULL,
       original_frame = FALSE, endpoints_only = FALSE, pseudo_specimens = FALSE,
       alternative_colours = FALSE, gapped = NULL, links = NULL, missing = NULL,
       estimate = NULL, penalties = FALSE, prune = FALSE, resolutions = NULL,
       trees = NULL, burnin = NULL, ids = NULL, options = character(),
       dir = NULL, prefix = "vorlan")
}
\arguments{
  \item{coords}{the landmarks: a p x k x n array (p landmarks, k = 2 or 3 dimensions, n
    specimens), as geomorph's \code{readland.tps}, \code{gpagen} (its \code{$coords}) and
    \code{estimate.missing} give it, or an n x (p k) matrix with \code{k} given, each row
    holding x1, y1, (z1,) x2, ... Missing landmarks are \code{NA} (see \code{missing}).}
  \item{species}{the species of each specimen: a factor or character vector of length n, the
    names the tree's tips carry.}
  \item{age}{the age of each specimen: numeric, length n, on one age scale for all species.}
  \item{tree}{the species tree: an ape \code{phylo} (rooted; every node with two children
    unless the program resolves polytomies), a \code{multiPhylo} (a set of trees, see
    \code{trees}), or the name of a tree file in \code{tread} notation, Newick or NEXUS.}
  \item{k}{the number of dimensions when \code{coords} is a matrix.}
  \item{penalty}{\code{-p N}: "Define a penalty factor (0 no penalty, 1 lowest, 5 highest)",
    the cost of every stage of change in timing beside the differences in shape; 0 by default.}
  \item{decay}{\code{-y}: "Calculate decay support values".}
  \item{replicates}{\code{-r N}: "Perform resampling (N replicates)".}
  \item{onset_tree}{\code{-m}: "Color tree branches according to changes in Onsets (changes
    in Offsets as default)"; the offset drawing is always made.}
  \item{disparity}{\code{-d}: \code{"var"} or \code{"pair"}: also write the disparity table and
    print the change reports.}
  \item{align}{\code{--align}: \code{"shape"} or \code{"form"}: superimpose the specimens
    before the analysis, by a generalised Procrustes analysis with (\code{"shape"}) or without
    (\code{"form"}) the scaling to unit centroid size.}
  \item{original_frame}{\code{-o}: "Infer ancestral ontogenetic trajectories in the original
    frame of comparison i.e. force no change in developmental timing in all branches".}
  \item{endpoints_only}{\code{-z}: compare ontogenies by their first and last stages only.}
  \item{pseudo_specimens}{\code{-b}: replace each species' specimens by its 200 interpolated
    pseudo-specimens.}
  \item{alternative_colours}{\code{-c}: "Color tree branches with violet as intermediate
    color (Black as default)" in the tree drawings.}
  \item{gapped}{\code{-g N}: also write 100 gapped data sets and the consensus stage export.}
  \item{links}{\code{--links}: the wireframe drawn in the results page's shapes: a two-column
    matrix of landmark numbers (counted from 1) or the name of a links file.}
  \item{missing}{\code{--missing}: the code that marks a missing landmark (a number such as
    9999, or \code{"negative"} for tpsDig's convention); \code{NA} coordinates of
    \code{coords} are missing landmarks whatever the code.}
  \item{estimate}{\code{--estimate}: \code{"tps"}, \code{"regression"} or \code{"drop"}: how
    missing landmarks are estimated (a thin-plate spline from a reference of the same species,
    a regression on the present landmarks, or the landmarks dropped from every specimen).}
  \item{penalties}{\code{--penalties}: also find the changes at every penalty factor from 0 to
    5; they are returned as \code{$penalties}.}
  \item{prune}{\code{--prune}: drop the leaves of the tree that name no species of the data.}
  \item{resolutions}{\code{--resolutions N}: how many binary resolutions of the tree's
    polytomies are analysed (100 by default).}
  \item{trees}{\code{--trees}: \code{"all"} or a number: the trees of a set that are analysed.
    A \code{multiPhylo} is analysed whole unless this is given.}
  \item{burnin}{\code{--burnin K}: the trees of a set skipped first.}
  \item{ids}{the specimens' names, written after the species in the data file; by default the
    third dimnames of \code{coords} (without a leading species and "/"), or their numbers.}
  \item{options}{further words of the program's command line, for options this function does
    not name.}
  \item{dir}{the folder of the results, to keep them; a temporary folder by default.}
  \item{prefix}{the output prefix (\code{-u}) of the result files in \code{dir}.}
}
\details{
The inputs are written into \code{dir} (\code{specimens.tps}: one record per specimen with
\code{ID=species/id} and \code{AGE=}; \code{tree.nwk}), and the program runs there on them with
an argument vector of the words above. Inputs that cannot fit (a \code{species} or \code{age} of
the wrong length, an array that is not p x k x n) are R errors before the program runs. An error
of the program is an R error carrying its message; its warnings (lines "Warning: ..." on its
standard error) are R warnings, and its notes are kept in \code{$notes}.

The program is found through \code{options(vorlan.path = )}, the environment variable
\code{VORLAN}, then the \code{PATH} (see \code{\link{vorlan_program}}).
}
\value{
An object of class \code{vorlan}, a list with
\item{branches}{the table of changes (the program's \code{PREFIX_branches.csv}), one row per
  branch: \code{parent}, \code{child} (species, or \code{IntNod} and TNT's node number), the
  onset and offset changes in aligned stages, their labels, \code{kind}, the heterochrony terms,
  decay values and resampling support, and \code{edge}: the row of \code{tree$edge} of the
  branch, so that \code{ape::edgelabels(edge = )} and ggtree take it directly.}
\item{nodes}{one row per node: \code{node}, its first and last aligned stage
  (\code{onset_stage}, \code{offset_stage}), their reconstructed ages (\code{onset_age},
  \code{offset_age}), the number of aligned stages it covers, and \code{ape_node}, its number in
  \code{tree}.}
\item{stages}{the info table (\code{PREFIX_info.txt}): one row per configuration of the
  trajectories, with its node, aligned stage, relative position and age.}
\item{trajectories}{the reconstructed configurations (\code{PREFIX_trajectories.tps}) as a p x
  k x m array whose third dimnames name node and aligned stage
  (\code{"IntNod6/Stg_3_Onset"}), line for line with \code{stages}, as geomorph's plotting
  functions and \code{plotRefToTarget} take it.}
\item{tree}{the tree the edges refer to: \code{tree} as given (without the leaves dropped by
  \code{prune}), or the analysed tree when the program resolved polytomies.}
\item{penalty, step_penalty}{the penalty factor and the step penalty of the run.}
\item{settings}{the options of the run and its command line.}
\item{files}{the paths of the result files (the results page \code{report} among them).}
\item{notes, warnings}{what the program said on standard error.}
\item{penalties, tree_set}{with \code{penalties} and with a set of trees, those tables.}
}
\references{
Alberch P, Gould SJ, Oster GF, Wake DB (1979) Size and shape in ontogeny and phylogeny.
Paleobiology 5: 296-317.
}
\seealso{\code{\link{read_vorlan}}, \code{\link{plot.vorlan}}}
\examples{
if (nzchar(vorlan_program(required = FALSE))) {
  data <- vorlan:::read_tps(system.file("extdata", "dolphins_gpa.tps", package = "vorlan"))
  ids <- dimnames(data)[[3]]
  tree <- ape::read.tree(system.file("extdata", "dolphins.nwk", package = "vorlan"))
  result <- vorlan(data, species = sub("/.*", "", ids), age = attr(data, "age"),
                   tree = tree, penalty = 1)
  summary(result)
  plot(result)
}
}
