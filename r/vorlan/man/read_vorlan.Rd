\name{read_vorlan}
\alias{read_vorlan}
\title{Read the results of a VORLAN run}
\description{
Reads the result files of a run made on the command line (or kept by \code{vorlan(dir = )})
into the object that \code{\link{vorlan}} returns.
}
\usage{
read_vorlan(prefix, tree = NULL)
}
\arguments{
  \item{prefix}{the run's output prefix with its folder: \code{read_vorlan("results/skulls")}
    reads \code{results/skulls_branches.csv}, \code{results/skulls_info.txt},
    \code{results/skulls_trajectories.tps} and the run's other files.}
  \item{tree}{the tree of the run as an ape \code{phylo}, to key the branches to its edges;
    without it the tree is built from the table of changes.}
}
\value{An object of class \code{vorlan}, as \code{\link{vorlan}} describes it.}
\examples{
\dontrun{
# After `vorlan -i skulls.tps -t tree.nwk -u skulls -y -r 100` in results/:
result <- read_vorlan("results/skulls", tree = ape::read.tree("tree.nwk"))
summary(result)
}
}
