// Compiled only to precompile the shared Qt headers (cmake/BioQtHeaders.cmake).
