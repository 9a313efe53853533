#pragma once
// The built-in instance variables (`x`, `speed`, `alarm`, `image_single`, the physics
// properties and the rest): their getters and setters on CInstance, registered in the order
// that fixes their variable ids.

// Registers the instance group and closes it; the globals are registered after it.
void InstanceVariables_Register();
