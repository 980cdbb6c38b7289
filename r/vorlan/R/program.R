# Finding the installed program and running it on files in one folder.

vorlan_program <- function(required = TRUE) {
  candidates <- c(getOption("vorlan.path", ""), Sys.getenv("VORLAN", ""))
  for (candidate in candidates[nzchar(candidates)]) {
    if (file.exists(candidate) && !dir.exists(candidate)) {
      return(normalizePath(candidate))
    }
    if (required) {
      stop("the VORLAN program was not found at '", candidate,
           "' (set by options(vorlan.path) or the environment variable VORLAN)",
           call. = FALSE)
    }
    return("")
  }
  on_path <- Sys.which("vorlan")
  if (nzchar(on_path)) {
    return(unname(on_path))
  }
  if (required) {
    stop("the VORLAN program was not found. Install it from its sources with ",
         "'make install' (it puts vorlan on the PATH), or tell R where it is with ",
         "options(vorlan.path = \"/path/to/vorlan\") or the environment variable VORLAN",
         call. = FALSE)
  }
  ""
}

# Runs the program in `folder` with `arguments`. Every argument is one word of
# the program's command line: R starts programs through the system's command
# interpreter, so each is quoted as one word whatever it holds.
run_program <- function(program, arguments, folder) {
  out_file <- tempfile("vorlan-out-")
  err_file <- tempfile("vorlan-err-")
  on.exit(unlink(c(out_file, err_file)), add = TRUE)
  old <- setwd(folder)
  on.exit(setwd(old), add = TRUE)
  status <- suppressWarnings(system2(program, shQuote(arguments),
                                     stdout = out_file, stderr = err_file))
  list(status = status,
       stdout = read_text_lines(out_file),
       stderr = read_text_lines(err_file))
}

read_text_lines <- function(path) {
  if (!file.exists(path)) {
    return(character())
  }
  text <- readLines(path, warn = FALSE, encoding = "UTF-8")
  # The console text moves back over its progress lines with carriage returns.
  text <- unlist(strsplit(text, "\r", fixed = TRUE))
  trimws(text[nzchar(trimws(text))])
}

# The program's own lines of standard error, sorted: its warnings (R
# warnings), its notes (kept with the results) and anything else (an error
# message of the command line).
sort_diagnostics <- function(lines) {
  warnings <- sub("^Warning:\\s*", "", lines[grepl("^Warning:", lines)])
  notes <- sub("^Note:\\s*", "", lines[grepl("^Note:", lines)])
  other <- lines[!grepl("^(Warning|Note):", lines)]
  list(warnings = warnings, notes = notes, other = other)
}

# The message of a failed run: the program writes its error messages on
# standard output (from the line that begins with "Error", or its last line,
# as " Name  X  in tree file does not match ..."), the message of a wrong
# argument and its notes on how to mend the input on standard error.
failure_message <- function(run) {
  at <- grep("Error", run$stdout, fixed = TRUE)
  text <- if (length(at) > 0) {
    run$stdout[at[1]:length(run$stdout)]
  } else {
    utils::tail(run$stdout, 1)
  }
  diagnostics <- sort_diagnostics(run$stderr)
  text <- c(text, diagnostics$other, diagnostics$notes)
  if (length(text) == 0) {
    text <- sprintf("the program ended with exit status %s", run$status)
  }
  paste(text, collapse = "\n")
}
