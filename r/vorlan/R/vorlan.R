# vorlan(): the inputs checked and written, the program run, its results read.

vorlan <- function(coords, species, age, tree, k = NULL, penalty = 0, decay = FALSE,
                   replicates = NULL, onset_tree = FALSE, disparity = NULL, align = NULL,
                   original_frame = FALSE, endpoints_only = FALSE, pseudo_specimens = FALSE,
                   alternative_colours = FALSE, gapped = NULL, links = NULL, missing = NULL,
                   estimate = NULL, penalties = FALSE, prune = FALSE, resolutions = NULL,
                   trees = NULL, burnin = NULL, ids = NULL, options = character(),
                   dir = NULL, prefix = "vorlan") {
  coords <- as_landmark_array(coords, k)
  n <- dim(coords)[3]
  species <- checked_species(species, n)
  age <- checked_ages(age, n)
  ids <- checked_ids(ids, coords, n)
  program <- vorlan_program()
  folder <- run_folder(dir)
  write_tps(file.path(folder, "specimens.tps"), coords, species, age, ids)
  tree_argument <- write_tree_input(tree, folder)
  arguments <- c("-i", "specimens.tps", "-t", tree_argument, "-u", prefix,
                 option_words(penalty, decay, replicates, onset_tree, disparity, align,
                              original_frame, endpoints_only, pseudo_specimens,
                              alternative_colours, gapped, links_argument(links, folder),
                              missing_argument(missing, coords), estimate, penalties, prune,
                              resolutions, trees_argument(trees, tree), burnin),
                 as.character(options))
  run <- run_program(program, arguments, folder)
  results <- results_of_run(run, folder, prefix, main_tree(tree, burnin))
  results$settings <- list(arguments = arguments, program = program, penalty = penalty,
                           decay = decay, replicates = replicates, align = align,
                           disparity = disparity)
  results
}

as_landmark_array <- function(coords, k) {
  if (is.data.frame(coords)) {
    coords <- as.matrix(coords)
  }
  if (is.matrix(coords)) {
    if (is.null(k) || !k %in% c(2, 3) || ncol(coords) %% k != 0) {
      stop("a matrix of coordinates needs k, 2 or 3, dividing its number of columns",
           call. = FALSE)
    }
    p <- ncol(coords) %/% k
    array_of <- array(NA_real_, dim = c(p, k, nrow(coords)),
                      dimnames = list(NULL, NULL, rownames(coords)))
    for (i in seq_len(nrow(coords))) {
      array_of[, , i] <- matrix(as.numeric(coords[i, ]), nrow = p, ncol = k, byrow = TRUE)
    }
    coords <- array_of
  }
  if (!is.array(coords) || length(dim(coords)) != 3 || !dim(coords)[2] %in% c(2, 3)) {
    stop("coords must be a p x k x n array (k = 2 or 3) or an n x (p k) matrix with k given",
         call. = FALSE)
  }
  if (!is.numeric(coords)) {
    stop("coords must hold numbers", call. = FALSE)
  }
  if (dim(coords)[1] < 1 || dim(coords)[3] < 1) {
    stop("coords holds no landmark or no specimen", call. = FALSE)
  }
  coords
}

checked_species <- function(species, n) {
  if (length(species) != n) {
    stop(sprintf("species has %d values for %d specimens", length(species), n), call. = FALSE)
  }
  species <- as.character(species)
  if (anyNA(species) || any(!nzchar(species))) {
    stop("every specimen needs a species", call. = FALSE)
  }
  if (any(grepl("[/\r\n]", species))) {
    stop("a species name cannot hold '/' or a line break: the data file separates the species ",
         "from the specimen's name with '/'", call. = FALSE)
  }
  species
}

checked_ages <- function(age, n) {
  if (length(age) != n) {
    stop(sprintf("age has %d values for %d specimens", length(age), n), call. = FALSE)
  }
  if (!is.numeric(age) || any(!is.finite(age))) {
    stop("age must be a finite number for every specimen", call. = FALSE)
  }
  as.numeric(age)
}

checked_ids <- function(ids, coords, n) {
  if (is.null(ids)) {
    ids <- dimnames(coords)[[3]]
    # Names as readland.tps gives them may already begin with the species.
    ids <- if (is.null(ids)) as.character(seq_len(n)) else sub("^[^/]*/", "", ids)
  }
  if (length(ids) != n) {
    stop(sprintf("ids has %d values for %d specimens", length(ids), n), call. = FALSE)
  }
  ids <- as.character(ids)
  ids[is.na(ids) | !nzchar(ids)] <- as.character(which(is.na(ids) | !nzchar(ids)))
  gsub("[\r\n]", " ", ids)
}

run_folder <- function(dir) {
  folder <- if (is.null(dir)) tempfile("vorlan-") else dir
  if (!dir.exists(folder) && !dir.create(folder, recursive = TRUE)) {
    stop("the folder '", folder, "' cannot be made", call. = FALSE)
  }
  normalizePath(folder)
}

write_tree_input <- function(tree, folder) {
  if (is.character(tree) && length(tree) == 1) {
    if (!file.exists(tree)) {
      stop("the tree file '", tree, "' does not exist", call. = FALSE)
    }
    return(normalizePath(tree))
  }
  if (!inherits(tree, c("phylo", "multiPhylo"))) {
    stop("tree must be an ape phylo or multiPhylo object or the name of a tree file", call. = FALSE)
  }
  if (inherits(tree, "phylo") && !ape::is.rooted(tree)) {
    stop("the tree is not rooted: root it (ape::root) before the analysis", call. = FALSE)
  }
  ape::write.tree(tree, file.path(folder, "tree.nwk"))
  "tree.nwk"
}

links_argument <- function(links, folder) {
  if (is.null(links)) {
    return(NULL)
  }
  if (is.character(links) && length(links) == 1) {
    return(normalizePath(links))
  }
  links <- as.matrix(links)
  if (ncol(links) != 2 || !is.numeric(links)) {
    stop("links must be a two-column matrix of landmark numbers or a file name", call. = FALSE)
  }
  utils::write.table(links, file.path(folder, "links.csv"), sep = ",", row.names = FALSE,
                     col.names = FALSE)
  "links.csv"
}

# NA coordinates are written as NA, which the program takes for missing once
# it is told a missing code: without one of the user's, a code that no
# coordinate holds.
missing_argument <- function(missing, coords) {
  if (!is.null(missing)) {
    return(as.character(missing))
  }
  if (!anyNA(coords)) {
    return(NULL)
  }
  codes <- c(9999, -9999, 99999, -99999, 999999)
  format(codes[!codes %in% coords][1], scientific = FALSE)
}

# The tree the results come from: the one given, or the first of a set after the burn-in.
main_tree <- function(tree, burnin) {
  if (inherits(tree, "multiPhylo")) {
    skipped <- if (is.null(burnin)) 0 else burnin
    return(if (length(tree) > skipped) tree[[skipped + 1]] else NULL)
  }
  if (inherits(tree, "phylo")) tree else NULL
}

trees_argument <- function(trees, tree) {
  if (!is.null(trees)) {
    return(as.character(trees))
  }
  if (inherits(tree, "multiPhylo")) {
    return("all")
  }
  NULL
}

whole_number <- function(value, name, lowest) {
  if (length(value) != 1 || !is.numeric(value) || !is.finite(value) || value != round(value) ||
      value < lowest) {
    stop(sprintf("%s must be a whole number of at least %d", name, lowest), call. = FALSE)
  }
  format(value, scientific = FALSE)
}

one_of <- function(value, name, choices) {
  if (length(value) != 1 || !value %in% choices) {
    stop(sprintf("%s must be one of %s", name, paste0("\"", choices, "\"", collapse = ", ")),
         call. = FALSE)
  }
  value
}

# The command line of the options, one word per element.
option_words <- function(penalty, decay, replicates, onset_tree, disparity, align,
                         original_frame, endpoints_only, pseudo_specimens, alternative_colours,
                         gapped, links, missing, estimate, penalties, prune, resolutions, trees,
                         burnin) {
  words <- c("-p", whole_number(penalty, "penalty", 0))
  if (penalty > 5) {
    stop("penalty must be 0 to 5", call. = FALSE)
  }
  flag <- function(value, word) if (isTRUE(value)) word else NULL
  words <- c(words,
             flag(decay, "-y"),
             if (!is.null(replicates)) c("-r", whole_number(replicates, "replicates", 1)),
             flag(onset_tree, "-m"),
             if (!is.null(disparity)) c("-d", one_of(disparity, "disparity", c("var", "pair"))),
             if (!is.null(align)) c("--align", one_of(align, "align", c("shape", "form"))),
             flag(original_frame, "-o"),
             flag(endpoints_only, "-z"),
             flag(pseudo_specimens, "-b"),
             flag(alternative_colours, "-c"),
             if (!is.null(gapped)) c("-g", whole_number(gapped, "gapped", 1)),
             if (!is.null(links)) c("--links", links),
             if (!is.null(missing)) c("--missing", missing),
             if (!is.null(estimate)) {
               c("--estimate", one_of(estimate, "estimate", c("tps", "regression", "drop")))
             },
             flag(penalties, "--penalties"),
             flag(prune, "--prune"),
             if (!is.null(resolutions)) c("--resolutions", whole_number(resolutions, "resolutions", 1)),
             if (!is.null(trees)) c("--trees", trees),
             if (!is.null(burnin)) c("--burnin", whole_number(burnin, "burnin", 0)))
  words
}

# The results of a run in `folder`; a failed run is an R error carrying the
# program's message.
results_of_run <- function(run, folder, prefix, tree) {
  diagnostics <- sort_diagnostics(run$stderr)
  if (!identical(as.integer(run$status), 0L)) {
    stop(failure_message(run), call. = FALSE)
  }
  for (warning_text in diagnostics$warnings) {
    warning(warning_text, call. = FALSE)
  }
  results <- read_results(file.path(folder, prefix), tree)
  results$notes <- diagnostics$notes
  results$warnings <- diagnostics$warnings
  results$console <- run$stdout
  step <- grep("^Penalty:", run$stdout, value = TRUE)
  if (length(step) > 0) {
    results$step_penalty <- as.numeric(sub("^Penalty:", "", step[1]))
  }
  factor <- grep("^Penalty factor=", run$stdout, value = TRUE)
  if (length(factor) > 0) {
    results$penalty <- as.numeric(sub("^Penalty factor=", "", factor[1]))
  }
  results
}
