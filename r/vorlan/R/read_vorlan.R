# Reading the results of a run, made by vorlan() or on the command line.

read_vorlan <- function(prefix, tree = NULL) {
  result <- read_results(prefix, tree)
  result$settings <- list()
  result
}

read_results <- function(prefix, tree) {
  files <- result_files(prefix)
  for (needed in c("branches", "info", "trajectories")) {
    if (!needed %in% names(files)) {
      stop("the run's file ", paste0(prefix, c(branches = "_branches.csv", info = "_info.txt",
                                              trajectories = "_trajectories.tps")[needed]),
           " was not found", call. = FALSE)
    }
  }
  branches <- read_branch_table(files[["branches"]])
  tree <- keyed_tree(branches, tree)
  branches$edge <- edge_index(branches, tree)
  node_tables <- read_node_table(files[["info"]])
  nodes <- node_tables$nodes
  ape_nodes <- match_nodes(branches, tree)
  nodes$ape_node <- unname(ape_nodes[nodes$node])
  trajectories <- read_tps(files[["trajectories"]])
  attr(trajectories, "age") <- NULL
  extras <- list()
  for (name in intersect(c("penalties", "tree_set"), names(files))) {
    extras[[name]] <- read.csv(files[[name]], stringsAsFactors = FALSE, na.strings = "")
  }
  structure(c(list(branches = branches, nodes = nodes, stages = node_tables$stages,
                   trajectories = trajectories, tree = tree, penalty = NA_real_,
                   step_penalty = NA_real_, files = files, notes = character(),
                   warnings = character(), prefix = prefix), extras),
            class = "vorlan")
}
