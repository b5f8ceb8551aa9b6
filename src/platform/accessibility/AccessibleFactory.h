#pragma once

// Makes the platform's controls known to assistive technology: labels, pictures, the spin edit,
// the form and its status line each get the accessible interface of their kind. Installing it
// more than once changes nothing.
void installAccessibleFactory();
