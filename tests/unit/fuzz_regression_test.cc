// Inputs that fuzzing found to break something, kept as regression cases.
