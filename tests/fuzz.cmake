# Runs the fuzz targets from the test build.
