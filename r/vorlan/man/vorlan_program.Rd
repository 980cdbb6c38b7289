\name{vorlan_program}
\alias{vorlan_program}
\title{The VORLAN program the package runs}
\description{
Finds the program: \code{getOption("vorlan.path")}, then the environment variable
\code{VORLAN}, then the \code{PATH}, where \code{make install} puts it (with its \code{tnt} in
\code{PREFIX/libexec/vorlan}, where it finds it).
}
\usage{
vorlan_program(required = TRUE)
}
\arguments{
  \item{required}{when \code{TRUE}, a program that cannot be found is an error that says how to
    install it; otherwise \code{""} is returned.}
}
\value{The path of the program, or \code{""}.}
\examples{
vorlan_program(required = FALSE)
}
