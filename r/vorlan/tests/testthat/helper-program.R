# The tests run the installed program (or the one VORLAN names): when VORLAN is set, a program
# that is not there is a failure, not a skip.
program_for_tests <- function() {
  program <- vorlan_program(required = nzchar(Sys.getenv("VORLAN")))
  skip_if(!nzchar(program), "the VORLAN program is not installed")
  program
}

example_file <- function(name) {
  system.file("extdata", name, package = "vorlan", mustWork = TRUE)
}

example_data <- function() {
  coords <- vorlan:::read_tps(example_file("dolphins_gpa.tps"))
  ids <- dimnames(coords)[[3]]
  list(coords = coords, species = sub("/.*", "", ids), age = attr(coords, "age"),
       tree = ape::read.tree(example_file("dolphins.nwk")))
}

# The program run on the command line, in its own folder, on the example files.
command_line_run <- function(program, arguments) {
  folder <- tempfile("vorlan-cli-")
  dir.create(folder)
  file.copy(c(example_file("dolphins_gpa.tps"), example_file("dolphins.nwk")), folder)
  old <- setwd(folder)
  on.exit(setwd(old))
  status <- system2(program, shQuote(c("-i", "dolphins_gpa.tps", "-t", "dolphins.nwk", "-u", "cli",
                                      arguments)), stdout = FALSE, stderr = FALSE)
  expect_equal(status, 0L)
  file.path(folder, "cli")
}

# The numbers of a TPS file's coordinate lines, read without the package's reader.
tps_numbers <- function(path) {
  lines <- readLines(path)
  lines <- lines[!grepl("=", lines, fixed = TRUE)]
  as.numeric(unlist(strsplit(trimws(lines), "\\s+")))
}

# A run whose warnings are not what a test looks at: the example's stages that only interpolation
# fills are warned about on every run.
quiet_vorlan <- function(...) {
  suppressWarnings(vorlan(...))
}
