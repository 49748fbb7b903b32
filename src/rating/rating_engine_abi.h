/* The entry points of the two rating engines, for both sides: the program,
   which binds them by name from each engine's shared object, and the engines
   themselves (the stand-ins), which define them.

   The parcel engine (Quenby) and the LTL engine (Marlevo) export the same
   names for start, directory, index check and close, so each is loaded
   privately and every entry point is taken from its own library.

   Texts are zero-terminated; flags, slots and kinds are 32-bit integers
   (non-zero true); weights, dimensions and amounts are 64-bit floats. */
#ifndef ORDERS_RATING_ENGINE_ABI_H
#define ORDERS_RATING_ENGINE_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* GetNextError writes at most this many bytes into the caller's message
   buffer and need not terminate them: the caller's buffer has one byte more
   and the caller terminates it. */
#define QR_ERROR_TEXT_SIZE 256
/* The charges array of GetShipmentCharges: one amount per service slot. */
#define QR_CHARGE_SLOTS 7

/* ---- the parcel engine ------------------------------------------------------ */
typedef int32_t QuenbyStartQORRatingFn(void); /* the instance handle */
typedef void QuenbySetQORRateDirFn(const char *ratingDir);
typedef void QuenbyCheckIndexesFn(void);
typedef void QuenbyCloseQORRatingFn(int32_t handle);
typedef void QuenbyNewSourceFn(int32_t handle, const char *postalCode);
typedef void QuenbyNewShipmentFn(int32_t handle, const char *postalCode, const char *city, const char *province,
                                 const char *country, const char *countryName);
typedef void QuenbyClearPackagesFn(int32_t handle);
/* SetShipENVDetails (an envelope) and SetShipPkgDetails share this form. */
typedef void QuenbySetShipDetailsFn(int32_t handle, int32_t slot, const char *billOption, int32_t saturday,
                                    int32_t verbalConfirmation, int32_t hundredweight, int32_t residential,
                                    int32_t returnService);
typedef void QuenbyAddPackageFn(int32_t handle, double length, double width, double height, double weight,
                                double dimWeight, int32_t overSize, int32_t additionalHandling,
                                int32_t deliveryConfirmation, double codAmount, double declaredValue);
typedef int32_t QuenbyCalculateFn(int32_t handle, const char *rateTable);
/* charges[0..highIndex]; true when charges are available. */
typedef int32_t QuenbyGetShipmentChargesFn(int32_t handle, double *charges, int32_t highIndex, double *extraCharges,
                                           int32_t *count);
/* True while another error is pending; see QR_ERROR_TEXT_SIZE. */
typedef int32_t QuenbyGetNextErrorFn(int32_t handle, int32_t *code, char *message);
typedef int32_t QuenbyGetShipmentZoneFn(int32_t handle, int32_t *zone, int32_t slot);
/* No handle: slot 0 and Saturday delivery for a US postal code. */
typedef int32_t QuenbyCheckUSAdditionalsFn(const char *postalCode, int32_t *firstService, int32_t *saturday);
typedef int32_t QuenbyCheckForAddHandFn(double length, double width, double height);
typedef double QuenbyCalcUSDimWeightFn(double cube);

/* ---- the LTL engine: one instance, no handle ---------------------------------- */
typedef void MarlevoStartQORRatingFn(void);
typedef void MarlevoSetQORRateDirFn(const char *ratingDir);
typedef void MarlevoCheckIndexesFn(void);
typedef void MarlevoCloseQORRatingFn(void);
typedef int32_t MarlevoRateFn(const char *originPostalCode, const char *destinationProvince, double freightClass,
                              double weight, double *publishedCharge, double *charge, double *markedUpCharge,
                              double *extraCharges);

/* The definitions an engine itself provides. */
#ifdef QUENBY_ENGINE
QuenbyStartQORRatingFn StartQORRating;
QuenbySetQORRateDirFn SetQORRateDir;
QuenbyCheckIndexesFn CheckIndexes;
QuenbyCloseQORRatingFn CloseQORRating;
QuenbyNewSourceFn NewSource;
QuenbyNewShipmentFn NewShipment;
QuenbyClearPackagesFn ClearPackages;
QuenbySetShipDetailsFn SetShipENVDetails;
QuenbySetShipDetailsFn SetShipPkgDetails;
QuenbyAddPackageFn AddPackage;
QuenbyCalculateFn Calculate;
QuenbyGetShipmentChargesFn GetShipmentCharges;
QuenbyGetNextErrorFn GetNextError;
QuenbyGetShipmentZoneFn GetShipmentZone;
QuenbyCheckUSAdditionalsFn CheckUSAdditionals;
QuenbyCheckForAddHandFn CheckForAddHand;
QuenbyCalcUSDimWeightFn CalcUSDimWeight;
#endif
#ifdef MARLEVO_ENGINE
MarlevoStartQORRatingFn StartQORRating;
MarlevoSetQORRateDirFn SetQORRateDir;
MarlevoCheckIndexesFn CheckIndexes;
MarlevoCloseQORRatingFn CloseQORRating;
MarlevoRateFn Rate;
#endif

#ifdef __cplusplus
}
#endif

#endif
