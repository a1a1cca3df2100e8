/* Under --gc-sections ld keeps or drops an object's common symbols together: main uses
 * kept_used only, kept_along stays with it. */
char kept_used[3];
char kept_along[5];
