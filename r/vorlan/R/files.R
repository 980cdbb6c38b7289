# The files exchanged with the program: the TPS file and tree written for a
# run, and the result files read back.

# Numbers with every digit that reads back to the same double.
exact_number <- function(x) {
  sprintf("%.17g", x)
}

# One TPS record per specimen: LM= (2D) or LM3= (3D), its coordinates, its
# identifier (the species, "/", the specimen's name) and its age. Missing
# coordinates are written as NA.
write_tps <- function(path, coords, species, age, ids) {
  p <- dim(coords)[1]
  k <- dim(coords)[2]
  keyword <- if (k == 2) "LM=" else "LM3="
  lines <- vector("list", dim(coords)[3])
  for (i in seq_len(dim(coords)[3])) {
    values <- matrix(exact_number(coords[, , i]), nrow = p, ncol = k)
    values[is.na(coords[, , i])] <- "NA"
    lines[[i]] <- c(paste0(keyword, p),
                    apply(values, 1, paste, collapse = " "),
                    paste0("ID=", species[i], "/", ids[i]),
                    paste0("AGE=", exact_number(age[i])))
  }
  con <- file(path, open = "wb")
  on.exit(close(con))
  writeLines(unlist(lines), con, sep = "\n", useBytes = TRUE)
}

# Reads the configurations of a TPS file into a p x k x n array whose third
# dimension is named by the records' ID= lines (or numbered without them).
read_tps <- function(path) {
  lines <- readLines(path, warn = FALSE, encoding = "UTF-8")
  starts <- grep("^\\s*LM3?\\s*=", lines, ignore.case = TRUE)
  if (length(starts) == 0) {
    stop("no LM= record in ", path, call. = FALSE)
  }
  k <- ifelse(grepl("^\\s*LM3", lines[starts], ignore.case = TRUE), 3L, 2L)
  p <- as.integer(sub("^\\s*LM3?\\s*=\\s*", "", lines[starts], ignore.case = TRUE))
  if (length(unique(p)) != 1 || length(unique(k)) != 1) {
    stop("the records of ", path, " differ in their landmark counts", call. = FALSE)
  }
  p <- p[1]
  k <- k[1]
  n <- length(starts)
  coords <- array(NA_real_, dim = c(p, k, n))
  ids <- character(n)
  ages <- rep(NA_real_, n)
  ends <- c(starts[-1] - 1L, length(lines))
  for (i in seq_len(n)) {
    rows <- lines[starts[i] + seq_len(p)]
    values <- as.numeric(unlist(strsplit(trimws(rows), "\\s+")))
    coords[, , i] <- matrix(values, nrow = p, ncol = k, byrow = TRUE)
    rest <- lines[seq.int(starts[i] + p + 1L, length.out = max(0L, ends[i] - starts[i] - p))]
    id <- grep("^\\s*ID\\s*=", rest, value = TRUE, ignore.case = TRUE)
    ids[i] <- if (length(id) > 0) sub("^\\s*ID\\s*=\\s*", "", id[1], ignore.case = TRUE) else as.character(i)
    age <- grep("^\\s*AGE\\s*=", rest, value = TRUE, ignore.case = TRUE)
    if (length(age) > 0) {
      ages[i] <- as.numeric(sub("^\\s*AGE\\s*=\\s*", "", age[1], ignore.case = TRUE))
    }
  }
  dimnames(coords) <- list(NULL, c("x", "y", "z")[seq_len(k)], ids)
  attr(coords, "age") <- ages
  coords
}

# The table of changes as R reads it, numbers as numbers and flags as
# logicals, empty cells as NA.
read_branch_table <- function(path) {
  table <- read.csv(path, stringsAsFactors = FALSE, na.strings = "",
                    colClasses = c(parent = "character", child = "character",
                                   kind = "character", onset_term = "character",
                                   offset_term = "character"))
  for (column in intersect(c("onset_term", "offset_term"), names(table))) {
    table[[column]][is.na(table[[column]])] <- ""
  }
  table
}

# One row per node of the analysed tree from the info table: the onset and
# offset on the common axis of aligned stages and their ages.
read_node_table <- function(path) {
  info <- read.csv(path, stringsAsFactors = FALSE, check.names = FALSE)
  names(info) <- c("configuration", "node", "aligned_stage", "relative_position", "age")
  # Internal nodes stand there by TNT's number alone; every other file names them IntNod and it.
  info$node <- as.character(info$node)
  numbered <- grepl("^[0-9]+$", info$node)
  info$node[numbered] <- paste0("IntNod", info$node[numbered])
  nodes <- unique(info$node)
  rows <- lapply(nodes, function(node) {
    own <- info[info$node == node, , drop = FALSE]
    own <- own[order(own$aligned_stage), , drop = FALSE]
    data.frame(node = node,
               onset_stage = own$aligned_stage[1],
               offset_stage = own$aligned_stage[nrow(own)],
               onset_age = own$age[1],
               offset_age = own$age[nrow(own)],
               stages = nrow(own),
               stringsAsFactors = FALSE)
  })
  list(nodes = do.call(rbind, rows), stages = info)
}

# The result files of a run with this prefix, by name.
result_files <- function(prefix) {
  suffixes <- c(report = "_report.html", branches = "_branches.csv",
                info = "_info.txt", trajectories = "_trajectories.tps",
                drawing = "_traj.svg", offset_tree = "_offset_tree.svg",
                onset_tree = "_onset_tree.svg", disparity = "_disparity.out", aligned = "_aligned.tps",
                tnt_data = "_aln.tnt",
                specimens = "_specimens.tps", penalties = "_penalties.csv",
                tree_set = "_tree_set.csv")
  paths <- paste0(prefix, suffixes)
  names(paths) <- names(suffixes)
  paths[file.exists(paths)]
}
