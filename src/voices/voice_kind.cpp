// Placeholder translation unit; replaced as the voices arrive.
