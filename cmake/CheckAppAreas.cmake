cmake_minimum_required(VERSION 3.25)
# cmake -DROOT=<PDFViewer folder> -P CheckAppAreas.cmake: the include rule as a test.
include("${CMAKE_CURRENT_LIST_DIR}/AppAreas.cmake")
pagewick_check_app_areas("${ROOT}")
