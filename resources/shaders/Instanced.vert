#version 450 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aTexCoords;
layout(location = 7) in vec4 aModel0;
layout(location = 8) in vec4 aModel1;
layout(location = 9) in vec4 aModel2;
layout(location = 10) in vec4 aModel3;
layout(location = 11) in float aOpacity;

uniform mat4 uView;
uniform mat4 uProjection;

out vec2 vTexCoords;
out float vOpacity;

void main()
{
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vTexCoords = aTexCoords;
    vOpacity = aOpacity;
    gl_Position = uProjection * uView * model * vec4(aPosition, 1.0);
}
