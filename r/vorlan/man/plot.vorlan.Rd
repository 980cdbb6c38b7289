\name{plot.vorlan}
\alias{plot.vorlan}
\alias{print.vorlan}
\alias{summary.vorlan}
\alias{print.summary.vorlan}
\title{Print, summarise and plot the changes in timing}
\description{
\code{print} gives the size of the analysis and where its results page is; \code{summary} the
branches that changed, with their changes in aligned stages, heterochrony terms, resampling
support and decay values; \code{plot} draws the tree with ape, each branch coloured by its
change at the onset or at the offset as the results page colours it (grey: none; orange:
earlier; purple: later; deeper for larger changes), with the support of each change (or its
decay value) written on its branch.
}
\usage{
\method{print}{vorlan}(x, ...)
\method{summary}{vorlan}(object, ...)
\method{print}{summary.vorlan}(x, ...)
\method{plot}{vorlan}(x, side = c("offset", "onset", "both"), ...)
}
\arguments{
  \item{x, object}{the results of \code{\link{vorlan}} or \code{\link{read_vorlan}}.}
  \item{side}{\code{"offset"}, \code{"onset"}, or \code{"both"} for two trees side by side.}
  \item{...}{passed to \code{ape::plot.phylo} by \code{plot}; unused otherwise.}
}
\value{\code{summary} returns an object of class \code{summary.vorlan} whose \code{changes} is
the data frame of the changed branches; the others return their argument invisibly.}
