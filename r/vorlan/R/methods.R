# print, summary and plot of the results of a run.

print.vorlan <- function(x, ...) {
  changed <- x$branches[x$branches$kind != "no change", , drop = FALSE]
  cat("VORLAN results:", length(x$tree$tip.label), "species,", nrow(x$branches), "branches,",
      nrow(changed), "with a change in timing\n")
  if (is.finite(x$penalty)) {
    cat("Penalty factor", x$penalty, "(step penalty", format(x$step_penalty), ")\n")
  }
  cat("Aligned stages of the trajectories:", dim(x$trajectories)[3], "configurations of",
      dim(x$trajectories)[1], "landmarks in", dim(x$trajectories)[2], "dimensions\n")
  if (length(x$warnings) > 0) {
    cat("Warnings:\n", paste0("  ", x$warnings, "\n"), sep = "")
  }
  if ("report" %in% names(x$files)) {
    cat("Results page:", x$files[["report"]], "\n")
  }
  invisible(x)
}

summary.vorlan <- function(object, ...) {
  columns <- c("parent", "child", "kind", "onset_change", "offset_change", "onset_term",
               "offset_term", "onset_support", "offset_support", "onset_decay", "offset_decay",
               "edge")
  changed <- object$branches[object$branches$kind != "no change",
                             intersect(columns, names(object$branches)), drop = FALSE]
  rownames(changed) <- NULL
  structure(list(changes = changed, branches = nrow(object$branches),
                 penalty = object$penalty, warnings = object$warnings),
            class = "summary.vorlan")
}

print.summary.vorlan <- function(x, ...) {
  cat(nrow(x$changes), "of", x$branches, "branches changed in timing")
  if (is.finite(x$penalty)) {
    cat(" (penalty factor ", x$penalty, ")", sep = "")
  }
  cat("\n")
  if (nrow(x$changes) > 0) {
    print(x$changes, row.names = FALSE)
  }
  if (length(x$warnings) > 0) {
    cat("Warnings:\n", paste0("  ", x$warnings, "\n"), sep = "")
  }
  invisible(x)
}

# The colours of the results page: grey for no change, orange for earlier,
# purple for later, deeper as the change grows towards the largest one.
change_colour <- function(change, largest) {
  mix <- function(from, to, t) from + (to - from) * t
  colour <- function(v) grDevices::rgb(v[1], v[2], v[3], maxColorValue = 255)
  vapply(change, function(value) {
    if (is.na(value) || value == 0 || largest <= 0) {
      return(colour(c(200, 200, 200)))
    }
    t <- if (largest <= 1) 1 else (min(abs(value), largest) - 1) / (largest - 1)
    if (value < 0) colour(mix(c(240, 163, 60), c(179, 88, 6), t))
    else colour(mix(c(150, 130, 200), c(84, 39, 136), t))
  }, character(1))
}

plot.vorlan <- function(x, side = c("offset", "onset", "both"), ...) {
  side <- match.arg(side)
  if (side == "both") {
    old <- graphics::par(mfrow = c(1, 2))
    on.exit(graphics::par(old))
    plot_side(x, "onset", ...)
    plot_side(x, "offset", ...)
  } else {
    plot_side(x, side, ...)
  }
  invisible(x)
}

plot_side <- function(x, side, ...) {
  branches <- x$branches[!is.na(x$branches$edge), , drop = FALSE]
  change <- branches[[paste0(side, "_change")]]
  largest <- max(abs(c(x$branches$onset_change, x$branches$offset_change)), 0, na.rm = TRUE)
  colours <- rep("#c8c8c8", nrow(x$tree$edge))
  colours[branches$edge] <- change_colour(change, largest)
  widths <- rep(2, nrow(x$tree$edge))
  widths[branches$edge[change != 0]] <- 4
  arguments <- list(...)
  if (is.null(arguments$y.lim)) {
    # Room below the lowest tip for the key.
    arguments$y.lim <- c(-0.6, length(x$tree$tip.label))
  }
  do.call(ape::plot.phylo, c(list(x$tree, edge.color = colours, edge.width = widths), arguments))
  graphics::title(main = paste("Changes at the", side))
  support <- branches[[paste0(side, "_support")]]
  decay <- branches[[paste0(side, "_decay")]]
  label <- ifelse(!is.na(support), paste0(round(support), "%"),
                  ifelse(!is.na(decay), paste("decay", decay), NA))
  marked <- change != 0 & !is.na(label)
  if (any(marked)) {
    ape::edgelabels(label[marked], edge = branches$edge[marked], frame = "none", adj = c(0.5, -0.5),
                    cex = 0.8)
  }
  graphics::legend("bottom", legend = c("earlier", "no change", "later"), horiz = TRUE,
                   col = change_colour(c(-largest, 0, largest), largest), lwd = 4, bty = "n",
                   cex = 0.8)
}
