library(testthat)
library(vorlan)

test_check("vorlan")
