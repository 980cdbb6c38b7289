# The branches of the table of changes joined to the edges of an ape tree.
# The program names a species as the data name it and an internal node as
# IntNod and TNT's number; ape numbers tips 1..n and internal nodes from n+1.
# A node is the same in both when it holds the same species below it.

# Blanks and underscores are one in a name: TNT and Newick carry underscores
# where the data file has blanks.
comparable_name <- function(name) {
  gsub(" ", "_", name, fixed = TRUE)
}

# The analysed tree as the branch table gives it: each row one edge from
# parent to child.
children_of <- function(branches) {
  split(branches$child, factor(branches$parent, levels = unique(branches$parent)))
}

table_root <- function(branches) {
  roots <- setdiff(unique(branches$parent), branches$child)
  if (length(roots) != 1) {
    stop("the table of changes does not describe one rooted tree", call. = FALSE)
  }
  roots
}

# For every node of the table, the sorted comparable names of the species below it.
table_clades <- function(branches) {
  children <- children_of(branches)
  clades <- list()
  collect <- function(node) {
    below <- children[[node]]
    clade <- if (is.null(below)) comparable_name(node) else sort(unlist(lapply(below, collect)))
    clades[[node]] <<- clade
    clade
  }
  collect(table_root(branches))
  clades
}

# For every node of an ape tree (tips first), the sorted names below it.
phylo_clades <- function(tree) {
  n_tips <- length(tree$tip.label)
  below <- vector("list", n_tips + tree$Nnode)
  collect <- function(node) {
    clade <- if (node <= n_tips) {
      comparable_name(tree$tip.label[node])
    } else {
      sort(unlist(lapply(tree$edge[tree$edge[, 1] == node, 2], collect)))
    }
    below[[node]] <<- clade
    clade
  }
  collect(n_tips + 1L)
  below
}

clade_key <- function(clade) {
  paste(clade, collapse = "\r")
}

# The ape node number of each node of the table, NA where `tree` has no such clade.
match_nodes <- function(branches, tree) {
  ours <- table_clades(branches)
  theirs <- vapply(phylo_clades(tree), clade_key, character(1))
  found <- match(vapply(ours, clade_key, character(1)), theirs)
  stats::setNames(found, names(ours))
}

# An ape tree built from the table alone: tips and internal nodes numbered
# as ape numbers them, internal nodes labelled as the program names them.
phylo_from_table <- function(branches) {
  children <- children_of(branches)
  root <- table_root(branches)
  order <- character()
  visit <- function(node) {
    order <<- c(order, node)
    for (child in children[[node]]) visit(child)
  }
  visit(root)
  is_tip <- !order %in% names(children)
  tips <- order[is_tip]
  internal <- order[!is_tip]
  number <- integer(length(order))
  names(number) <- order
  number[tips] <- seq_along(tips)
  number[internal] <- length(tips) + seq_along(internal)
  edge_children <- order[-1]
  parents <- branches$parent[match(edge_children, branches$child)]
  tree <- list(edge = cbind(unname(number[parents]), unname(number[edge_children])),
               tip.label = tips, Nnode = length(internal), node.label = internal)
  storage.mode(tree$edge) <- "integer"
  class(tree) <- "phylo"
  attr(tree, "order") <- "cladewise"
  tree
}

# The tree the results are keyed to: the one given, without its leaves that
# have no data, when it holds every clade of the analysis (so its edge order
# and lengths are kept); otherwise (a resolved polytomy) the analysed tree.
keyed_tree <- function(branches, tree) {
  if (!is.null(tree)) {
    analysed <- comparable_name(setdiff(branches$child, branches$parent))
    extra <- tree$tip.label[!comparable_name(tree$tip.label) %in% analysed]
    if (length(extra) > 0 && length(extra) < length(tree$tip.label)) {
      tree <- ape::drop.tip(tree, extra)
    }
    if (!anyNA(match_nodes(branches, tree))) {
      return(tree)
    }
  }
  phylo_from_table(branches)
}

# Each branch's row of tree$edge.
edge_index <- function(branches, tree) {
  nodes <- match_nodes(branches, tree)
  keys <- paste(tree$edge[, 1], tree$edge[, 2])
  match(paste(nodes[branches$parent], nodes[branches$child]), keys)
}
