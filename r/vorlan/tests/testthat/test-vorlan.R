test_that("a run from R gives the command line's table of changes and trajectories", {
  program <- program_for_tests()
  data <- example_data()
  result <- quiet_vorlan(data$coords, data$species, data$age, data$tree, decay = TRUE, replicates = 20,
                   onset_tree = TRUE)
  prefix <- command_line_run(program, c("-p", "0", "-y", "-r", "20", "-m"))

  expected <- read.csv(paste0(prefix, "_branches.csv"), stringsAsFactors = FALSE)
  ours <- result$branches[, names(expected)]
  for (column in c("onset_term", "offset_term")) {
    expected[[column]][is.na(expected[[column]])] <- ""
  }
  expect_equal(ours, expected, ignore_attr = TRUE)
  expect_identical(readLines(result$files[["branches"]]), readLines(paste0(prefix, "_branches.csv")))

  trajectories <- result$trajectories
  expect_equal(dim(trajectories)[1:2], c(39L, 3L))
  numbers <- tps_numbers(paste0(prefix, "_trajectories.tps"))
  expect_equal(as.vector(aperm(trajectories, c(2, 1, 3))), numbers)
  expect_equal(dimnames(trajectories)[[3]][1], "Delphinapterus/Stg_1_Onset")
  expect_equal(nrow(result$stages), dim(trajectories)[3])
  expect_equal(result$penalty, 0)
  expect_true(file.exists(result$files[["report"]]))
})

test_that("every branch is keyed to the edge of the tree between its parent and its child", {
  program_for_tests()
  data <- example_data()
  result <- quiet_vorlan(data$coords, data$species, data$age, data$tree)
  tree <- result$tree
  expect_identical(tree, data$tree)
  tips_below <- function(node) {
    if (node <= length(tree$tip.label)) tree$tip.label[node] else ape::extract.clade(tree, node)$tip.label
  }
  named <- function(name) {
    if (grepl("^IntNod", name)) result$nodes$ape_node[result$nodes$node == name] else match(name, tree$tip.label)
  }
  expect_equal(nrow(result$branches), nrow(tree$edge))
  expect_setequal(result$branches$edge, seq_len(nrow(tree$edge)))
  for (row in seq_len(nrow(result$branches))) {
    edge <- tree$edge[result$branches$edge[row], ]
    expect_equal(edge, c(named(result$branches$parent[row]), named(result$branches$child[row])))
    if (result$branches$child_is_species[row]) {
      expect_equal(tips_below(edge[2]), result$branches$child[row])
    }
  }
})

test_that("read_vorlan reads a command-line run as vorlan() returns it", {
  program <- program_for_tests()
  data <- example_data()
  prefix <- command_line_run(program, c("-y"))
  read <- read_vorlan(prefix, tree = data$tree)
  ran <- quiet_vorlan(data$coords, data$species, data$age, data$tree, decay = TRUE)
  expect_equal(read$branches, ran$branches)
  expect_equal(read$nodes, ran$nodes)
  expect_equal(unname(read$trajectories), unname(ran$trajectories))
  # Without the tree, the tree is built from the table and the keys still join.
  bare <- read_vorlan(prefix)
  expect_equal(sort(bare$tree$tip.label), sort(data$tree$tip.label))
  expect_false(anyNA(bare$branches$edge))
  expect_false(anyNA(bare$nodes$ape_node))
})

test_that("inputs that cannot fit are R errors before the program runs", {
  data <- example_data()
  cases <- list(
    list(species = data$species[-1], age = data$age, message = "species has 57 values for 58"),
    list(species = data$species, age = data$age[-1], message = "age has 57 values for 58"),
    list(species = data$species, age = replace(data$age, 3, NA), message = "finite number"),
    list(species = replace(data$species, 2, "a/b"), age = data$age, message = "cannot hold '/'"))
  for (case in cases) {
    expect_error(vorlan(data$coords, case$species, case$age, data$tree), case$message, fixed = TRUE)
  }
  expect_error(vorlan(matrix(1, 58, 117), data$species, data$age, data$tree), "needs k")
  expect_error(vorlan(array(1, c(39, 4, 58)), data$species, data$age, data$tree), "p x k x n")
  expect_error(vorlan(data$coords, data$species, data$age, data$tree, disparity = "all"),
               "disparity must be one of")
  # A matrix with k given is the array it flattens.
  flat <- t(apply(data$coords, 3, function(x) as.vector(t(x))))
  expect_equal(unname(vorlan:::as_landmark_array(flat, 3)), unname(data$coords), ignore_attr = TRUE)
})

test_that("the program's errors and warnings reach R with its own words", {
  program_for_tests()
  data <- example_data()
  same_age <- data$age
  same_age[data$species == "Phocoena"] <- 100
  expect_error(vorlan(data$coords, data$species, same_age, data$tree),
               "All specimens of species Phocoena have the same age", fixed = TRUE)
  expect_error(vorlan(data$coords, data$species, data$age, ape::drop.tip(data$tree, "Stenella")),
               "Stenella", fixed = TRUE)
  expect_warning(result <- vorlan(data$coords, data$species, data$age, data$tree,
                                  options = "--no-such-option"),
                 "option --no-such-option is not known and was ignored", fixed = TRUE)
  expect_match(result$warnings, "no-such-option", fixed = TRUE, all = FALSE)
})

test_that("a program that cannot be found says how to install it", {
  old <- options(vorlan.path = NULL)
  on.exit(options(old))
  withr_env <- Sys.getenv(c("VORLAN", "PATH"))
  on.exit(do.call(Sys.setenv, as.list(withr_env)), add = TRUE)
  Sys.setenv(VORLAN = "", PATH = tempdir())
  expect_error(vorlan_program(), "make install", fixed = TRUE)
  expect_equal(vorlan_program(required = FALSE), "")
})

test_that("the penalty grid and a pruned tree come back keyed to the tree", {
  program_for_tests()
  data <- example_data()
  wider <- ape::read.tree(text = paste0("(((Delphinapterus,Phocoena),(Lagenorhynchus,",
                                        "(Globicephala,Stenella))),Orcinus);"))
  result <- quiet_vorlan(data$coords, data$species, data$age, wider, prune = TRUE, penalties = TRUE)
  expect_false("Orcinus" %in% result$tree$tip.label)
  expect_false(anyNA(result$branches$edge))
  expect_match(result$notes, "Orcinus", fixed = TRUE, all = FALSE)
  grid <- result$penalties
  expect_setequal(unique(grid$penalty_factor), 0:5)
  own <- grid[grid$penalty_factor == 0, ]
  expect_equal(own[, c("parent", "child", "onset_change", "offset_change", "kind")],
               result$branches[, c("parent", "child", "onset_change", "offset_change", "kind")],
               ignore_attr = TRUE)
  expect_error(vorlan(data$coords, data$species, data$age, wider), "--prune", fixed = TRUE)
})

test_that("a set of trees is analysed whole and its clades summarised", {
  program_for_tests()
  data <- example_data()
  trees <- c(data$tree, data$tree, data$tree)
  result <- quiet_vorlan(data$coords, data$species, data$age, trees)
  expect_identical(result$tree, data$tree)
  expect_false(anyNA(result$branches$edge))
  expect_true(all(result$tree_set$trees_percent == 100))
  single <- quiet_vorlan(data$coords, data$species, data$age, data$tree)
  expect_equal(result$branches, single$branches)
})

test_that("NA landmarks are estimated by the program", {
  program_for_tests()
  data <- example_data()
  holed <- data$coords
  holed[5, , 3] <- NA
  holed[12, , 40] <- NA
  estimated <- quiet_vorlan(holed, data$species, data$age, data$tree)
  expect_true("--missing" %in% estimated$settings$arguments)
  expect_equal(dim(estimated$trajectories), dim(quiet_vorlan(data$coords, data$species, data$age,
                                                             data$tree)$trajectories))
  expect_true("specimens" %in% names(estimated$files))
  dropped <- quiet_vorlan(holed, data$species, data$age, data$tree, estimate = "drop")
  expect_equal(dim(dropped$trajectories)[1], 37L)
})
