#version 450 core
// The G-buffer: view-space position (w: the mesh's shadow bias), view-space normal (w: 1 where
// there is geometry), ambient colour (a: specular strength) and diffuse colour (a: 1).
layout(location = 0) out vec4 gPosition;
layout(location = 1) out vec4 gNormal;
layout(location = 2) out vec4 gAmbient;
layout(location = 3) out vec4 gDiffuse;

struct Material
{
    int TexturedDiffuse;
    sampler2D Diffuse;
    int TexturedAmbient;
    sampler2D Ambient;
    int TexturedSpecular;
    sampler2D Specular;
    int TexturedNormal;
    sampler2D Normal;
    // Set when the ambient slot holds the diffuse slot's texture.
    int AmbientIsDiffuse;
};

uniform Material uMat;
uniform float uShadowBias;

in vec3 vViewPosition;
in vec2 vTexCoords;
in mat3 vTBN;

// Untextured surfaces are a light plastic grey.
const vec3 PLAIN = vec3(0.8);

void main()
{
    // No cut-outs: a fragment that may be discarded would keep the rasteriser from testing
    // depth before shading, and the G-buffer is the widest write of the frame.
    vec4 diffuse = uMat.TexturedDiffuse == 1 ? texture(uMat.Diffuse, vTexCoords) : vec4(PLAIN, 1.0);
    vec3 ambient = uMat.TexturedAmbient == 1 && uMat.AmbientIsDiffuse == 0 ? texture(uMat.Ambient, vTexCoords).rgb : diffuse.rgb;
    float specular = uMat.TexturedSpecular == 1 ? texture(uMat.Specular, vTexCoords).r : 0.25;

    vec3 normal = vTBN[2];
    if (uMat.TexturedNormal == 1 && dot(vTBN[0], vTBN[0]) > 0.0)
    {
        vec3 mapped = texture(uMat.Normal, vTexCoords).rgb * 2.0 - 1.0;
        normal = vTBN * mapped;
    }
    normal = normalize(normal);
    // Two-sided: surfaces seen from behind light as their front.
    if (!gl_FrontFacing) normal = -normal;

    gPosition = vec4(vViewPosition, uShadowBias);
    gNormal = vec4(normal, 1.0);
    gAmbient = vec4(ambient, specular);
    gDiffuse = vec4(diffuse.rgb, 1.0);
}
